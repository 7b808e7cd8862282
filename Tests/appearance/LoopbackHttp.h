#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

// A tiny HTTP server on the loopback interface: each request path (with its query)
// is answered from a table of status and body; an unknown path gets 404.
class LoopbackHttp : public QObject {
    Q_OBJECT
public:
    LoopbackHttp();
    QString base() const;
    void answer(const QString& pathAndQuery, int status, const QByteArray& body);
    QStringList requests() const { return m_requests; }
    void close() { m_server.close(); }
    // While held, requests are taken but answered only at release(), in the order
    // they came: a test decides when an answer arrives.
    void hold() { m_held = true; }
    void release();

private:
    void respond(QTcpSocket* socket, const QString& path);

    QTcpServer m_server;
    QMap<QString, QPair<int, QByteArray>> m_answers;
    QStringList m_requests;
    bool m_held = false;
    std::vector<std::pair<QPointer<QTcpSocket>, QString>> m_waiting;
};

// A small valid JPEG of a solid colour.
QByteArray tinyJpeg(Qt::GlobalColor color = Qt::red);

#include "BingImage.h"

// A picture of the archive known by its path alone.
inline BingImage imageOf(const QString& id)
{
    BingImage image;
    image.id = id;
    return image;
}
