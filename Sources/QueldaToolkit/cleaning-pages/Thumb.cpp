#include "Thumb.h"

#include "Pools.h"
#include "Thumbnails.h"

#include "FileIcon.h"
#include "MainThread.h"
#include "Workers.h"

#include <QPointer>
#include <QThreadPool>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// Decodes started but not finished; more requests wait for the next paint, so rows
// scrolled past quickly do not queue work nobody will see.
constexpr int maxPending = 24;

QString cacheKey(const QString& path, int pixels)
{
    return QString::number(pixels) + u'|' + path;
}

} // namespace

struct Thumb::Queue {
    struct Job {
        QString key;
        QString path;
        int pixels = 0;
    };
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Job> jobs;
    bool running = false; // the decoding task is on the pool
};

Thumb::Thumb(QObject* parent)
    : QObject(parent)
    , m_queue(std::make_shared<Queue>())
{
    // Cost is counted in kilobytes of pixels: about 48 MB of thumbnails.
    m_cache.setMaxCost(48 * 1024);
}

Thumb::~Thumb()
{
    // Decodes already started finish on their own; their results are dropped.
    std::lock_guard lock(m_queue->mutex);
    m_queue->jobs.clear();
}

void Thumb::waitForDone()
{
    std::unique_lock lock(m_queue->mutex);
    m_queue->idle.wait(lock, [this] { return !m_queue->running; });
}

void Thumb::enqueue(const QString& key, const QString& path, int pixels)
{
    {
        std::lock_guard lock(m_queue->mutex);
        m_queue->jobs.push_back({key, path, pixels});
        if (m_queue->running)
            return;
        m_queue->running = true;
    }
    QPointer<Thumb> self(this);
    std::shared_ptr<Queue> queue = m_queue;
    Pools::tasks().start([self, queue] {
        const auto drain = [&] {
            for (;;) {
                Queue::Job job;
                {
                    std::lock_guard lock(queue->mutex);
                    if (queue->jobs.empty())
                        return;
                    job = std::move(queue->jobs.front());
                    queue->jobs.pop_front();
                }
                const QImage image = decode(job.path, job.pixels);
                MainThread::post(self, [job, image](Thumb* thumb) { thumb->finished(job.key, job.path, image); });
            }
        };
        // A decode queued after both loops found the queue empty, but before the
        // task says it has ended, is taken by another round.
        for (;;) {
            Workers::run(1, drain);
            std::lock_guard lock(queue->mutex);
            if (queue->jobs.empty()) {
                queue->running = false;
                queue->idle.notify_all();
                return;
            }
        }
    });
}

QImage Thumb::decode(const QString& path, int pixels)
{
    return Thumbnails::make(path, pixels);
}

QPixmap Thumb::picture(const QString& path, int edge, qreal dpr, bool thumbnail)
{
    const int pixels = qMax(1, qRound(edge * dpr));
    if (thumbnail) {
        const QString key = cacheKey(path, pixels);
        if (QPixmap* cached = m_cache.object(key))
            return *cached;
        if (!m_failed.contains(key) && !m_pending.contains(key) && m_pending.size() < maxPending) {
            m_pending.insert(key);
            enqueue(key, path, pixels);
        }
    }
    QPixmap pixmap = FileIcon::of(path).pixmap(QSize(edge, edge), dpr);
    return pixmap;
}

void Thumb::finished(const QString& key, const QString& path, const QImage& image)
{
    m_pending.remove(key);
    if (image.isNull()) {
        m_failed.insert(key);
    } else {
        QPixmap pixmap = QPixmap::fromImage(image);
        const int cost = qMax(1, int(qint64(image.width()) * image.height() * 4 / 1024));
        m_cache.insert(key, new QPixmap(pixmap), cost);
    }
    emit ready(path);
}
