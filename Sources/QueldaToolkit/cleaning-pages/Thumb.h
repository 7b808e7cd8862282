#pragma once

#include <QCache>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <memory>

// The picture of a row: the icon theme's icon for the file's type, upgraded to a
// thumbnail of the file itself where the page asks for one. Thumbnails come from
// the desktop's thumbnail cache or are made (images decoded, videos framed) for the
// displayed size, only for rows that are painted, by one background task (with a
// helper from the budget when one is free), and kept in a bounded cache. Main
// thread only, apart from that task.
class Thumb : public QObject {
    Q_OBJECT
public:
    explicit Thumb(QObject* parent = nullptr);
    ~Thumb() override;

    // The picture to paint now, `edge` logical pixels square. With `thumbnail` set
    // and no decoded picture yet, a decode is started and ready() follows.
    QPixmap picture(const QString& path, int edge, qreal dpr, bool thumbnail);

    // A thumbnail of the file that fits `pixels` square; a null image when none can
    // be had. Blocking.
    static QImage decode(const QString& path, int pixels);

    // Waits for the decodes in flight (tests and shutdown).
    void waitForDone();

signals:
    // A thumbnail for the path has been decoded, or found undecodable.
    void ready(const QString& path);

private:
    struct Queue;

    void finished(const QString& key, const QString& path, const QImage& image);
    // Queues a decode and starts the decoding task unless it runs already.
    void enqueue(const QString& key, const QString& path, int pixels);

    // The decodes waiting, shared with the task, which may outlive this object.
    std::shared_ptr<Queue> m_queue;
    QCache<QString, QPixmap> m_cache;
    QSet<QString> m_pending;
    QSet<QString> m_failed;
};
