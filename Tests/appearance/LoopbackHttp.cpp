/*
 * Answers HTTP requests from the table that tests fill, with one connection per request. The
 * constructor starts listening and gives each socket a reader that records the path, then either
 * calls respond or parks the request in m_waiting until release. Reading is driven by Qt signals,
 * so the event loop must turn for a request to be served.
 */
#include "LoopbackHttp.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QTcpSocket>

LoopbackHttp::LoopbackHttp()
{
    // Port 0 lets the system pick a free port; base() reports which one.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // A request may arrive in pieces, so nothing happens until the blank line that
                // ends its head.
                if (!buffer->contains("\r\n\r\n"))
                    return;
                const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
                const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
                m_requests.append(path);
                if (m_held)
                    m_waiting.emplace_back(socket, path);
                else
                    respond(socket, path);
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void LoopbackHttp::respond(QTcpSocket* socket, const QString& path)
{
    // The table is read here, so an answer set while a request is held still counts.
    const auto [status, body] = m_answers.value(path, {404, QByteArray("not found")});
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size())
                  + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

void LoopbackHttp::release()
{
    m_held = false;
    // The sockets are weak pointers: a client that hung up and was deleted meanwhile is skipped.
    for (const auto& [socket, path] : std::exchange(m_waiting, {}))
        if (socket)
            respond(socket, path);
}

QString LoopbackHttp::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LoopbackHttp::answer(const QString& pathAndQuery, int status, const QByteArray& body)
{
    m_answers.insert(pathAndQuery, {status, body});
}

QByteArray tinyJpeg(Qt::GlobalColor color)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}
