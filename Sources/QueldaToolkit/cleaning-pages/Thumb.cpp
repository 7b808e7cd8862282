#include "Thumb.h"

#include "FileIcon.h"

#include <QImageReader>
#include <QPointer>

namespace {

// Decodes started but not finished; more requests wait for the next paint, so rows
// scrolled past quickly do not queue work nobody will see.
constexpr int maxPending = 24;

QString cacheKey(const QString& path, int pixels)
{
    return QString::number(pixels) + u'|' + path;
}

} // namespace

Thumb::Thumb(QObject* parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(2);
    // Cost is counted in kilobytes of pixels: about 48 MB of thumbnails.
    m_cache.setMaxCost(48 * 1024);
}

Thumb::~Thumb()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void Thumb::waitForDone()
{
    m_pool.waitForDone();
}

QImage Thumb::decode(const QString& path, int pixels)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > pixels || full.height() > pixels))
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > pixels || image.height() > pixels))
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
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
            QPointer<Thumb> self(this);
            m_pool.start([self, key, path, pixels] {
                const QImage image = decode(path, pixels);
                QMetaObject::invokeMethod(self.data(), [self, key, path, image] {
                    if (self)
                        self->finished(key, path, image);
                }, Qt::QueuedConnection);
            });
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
