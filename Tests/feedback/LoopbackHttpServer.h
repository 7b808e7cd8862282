/*
 * Listens on a free loopback port, collects what a client sends and answers from public fields
 * that a test fills in beforehand. Each connection has its own buffer, which grows with every
 * arrival until the announced body is complete; the request is counted then. The kept head and
 * body are those of the latest request.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

// A one-request HTTP server on 127.0.0.1 for upload tests: it reads a whole request
// (headers and a body of Content-Length bytes), keeps it, and answers with the
// prepared status and body, or never answers when `silent` is set.
class LoopbackHttpServer : public QTcpServer {
public:
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray replyBody;
    bool silent = false;

    QByteArray requestHead;
    QByteArray requestBody;
    // Counts complete requests, also those that stay unanswered.
    int requests = 0;

    LoopbackHttpServer()
    {
        // No port is given, so the system picks a free one and url() reads it back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                // The lambda's copy keeps the buffer alive between arrivals and frees it together
                // with the socket.
                auto buffer = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] { onData(s, *buffer); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString& path = QStringLiteral("/feedback")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

    QByteArray header(const QByteArray& name) const
    {
        for (const QByteArray& line : requestHead.split('\n')) {
            const int colon = line.indexOf(':');
            // Names match in any case. Splitting at the newline leaves a carriage return on each
            // line, which trimmed() removes from the value.
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }

private:
    void onData(QTcpSocket* s, QByteArray& buffer)
    {
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        requestHead = buffer.left(end);
        // Without the header this is 0, and the request is complete at the blank line. With the
        // head ending at 100 and a length of 20, 124 bytes are needed.
        const qsizetype length = header("Content-Length").toLongLong();
        if (buffer.size() < end + 4 + length)
            return;
        requestBody = buffer.mid(end + 4, length);
        ++requests;
        if (silent)
            return;
        const QByteArray reason = status == 200 ? "OK" : "Error";
        s->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + contentType
                 + "\r\nContent-Length: " + QByteArray::number(replyBody.size()) + "\r\nConnection: close\r\n\r\n"
                 + replyBody);
        // Qt closes the socket only after the pending reply is written.
        s->disconnectFromHost();
    }
};
