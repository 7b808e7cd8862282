/*
 * Shows the manager's current desktop picture in a small rounded frame and passes what is dropped
 * on it back to the manager. A reload takes the path on the main thread, decodes on a worker and
 * posts the image back, where a generation number decides whether it still counts. Painting uses
 * only the stored image and the drop flag, so it never waits for a decode. Nothing here listens
 * for a new picture: the owner calls reload after the manager reports one.
 */
#include "WallpaperPreview.h"

#include "ImageSource.h"
#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"
#include "Style.h"
#include "Symbols.h"
#include "WallpaperManager.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>

namespace {

constexpr QSize frame(200, 125);
constexpr qreal radius = 8;

// A quick test by kind, made while the drag is still in the air: any URL passes, even one of a
// text file, and setDropped decides on the content at the drop. The format loop admits encoded
// image data such as image/png, which hasImage may not report.
bool acceptable(const QMimeData* data)
{
    if (!data)
        return false;
    if (data->hasUrls() || data->hasImage())
        return true;
    for (const QString& format : data->formats())
        if (format.startsWith(QStringLiteral("image/")))
            return true;
    return false;
}

} // namespace

WallpaperPreview::WallpaperPreview(WallpaperManager& manager, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
{
    setObjectName(QStringLiteral("wallpaperPreview"));
    setFixedSize(frame);
    setAcceptDrops(true);
    reload();
}

void WallpaperPreview::reload()
{
    // Counted up before the empty case returns, so a decode still running cannot bring back a
    // picture that has just been cleared.
    const int generation = ++m_generation;
    const std::optional<QString> path = m_manager.current();
    if (!path) {
        m_image = QImage();
        update();
        return;
    }
    // Device pixels: at a ratio of 2 the 200 by 125 frame asks for 400 by 250.
    const QSize target = frame * devicePixelRatioF();
    QPointer<WallpaperPreview> self(this);
    Pools::tasks().start([self, generation, path = *path, target] {
        // Only as many pixels as the frame shows when the picture fills it, so a 4K
        // picture costs a fraction of its full decode.
        QImage image = ImageSource::thumbnail(path, target, ImageSource::Fit::fill);
        MainThread::post(self, [generation, image = std::move(image)](WallpaperPreview* p) {
            // A later change of the picture already asked for its own decode.
            if (generation != p->m_generation)
                return;
            p->m_image = image;
            p->update();
        });
    });
}

void WallpaperPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = rect();
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.setClipPath(shape);
    if (!m_image.isNull()) {
        // Covers the frame and centres the overflow, which the clip cuts off: a 1600 by 900
        // picture becomes about 222 by 125 and loses some 11 on each side.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(r.center().x() - scaled.width() / 2, r.center().y() - scaled.height() / 2, scaled.width(),
                            scaled.height());
        p.drawImage(target, m_image);
    } else {
        QColor fill = Style::secondary(palette());
        fill.setAlphaF(0.15);
        p.fillRect(r, fill);
        const int icon = 32;
        p.drawPixmap(QRect(int(r.center().x()) - icon / 2, int(r.center().y()) - icon / 2 - 10, icon, icon),
                     Symbols::pixmap(QStringLiteral("photo"), icon, Style::secondary(palette()), devicePixelRatioF()));
    }
    // The hint on a dark capsule at the bottom, readable over any picture; Chinese
    // breaks between any two characters and English between words, so a long hint
    // takes a second line rather than an ellipsis.
    const QString hint = L("可把图片或“照片”里的照片拖到这里");
    const QFont font = Style::font(Style::Text::caption2);
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int maxText = int(r.width()) - 12 - 12;
    const QRect text = metrics.boundingRect(QRect(0, 0, maxText, 1000), Qt::TextWordWrap | Qt::AlignCenter, hint);
    const qreal height = text.height() + 4;
    const QRectF capsule(r.center().x() - (text.width() + 12) / 2.0, r.bottom() - 6 - height, text.width() + 12,
                         height);
    // One line gives a full capsule; with two lines the radius stays that of one line, so the ends
    // do not bulge into the text.
    const qreal round = qMin<qreal>(capsule.height() / 2, metrics.height() / 2.0 + 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 115));
    p.drawRoundedRect(capsule, round, round);
    p.setPen(Qt::white);
    p.drawText(capsule.adjusted(6, 2, -6, -2), Qt::TextWordWrap | Qt::AlignCenter, hint);
    if (m_dropping) {
        p.setClipping(false);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Style::accent(palette()), 3));
        // Inset by half the pen's width, so the whole 3 wide stroke lies inside the widget.
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
    }
}

void WallpaperPreview::setDropping(bool dropping)
{
    if (m_dropping == dropping)
        return;
    m_dropping = dropping;
    update();
}

void WallpaperPreview::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptable(event->mimeData()))
        return;
    event->acceptProposedAction();
    setDropping(true);
}

void WallpaperPreview::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropping(false);
}

void WallpaperPreview::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the outline is cleared here, whether or not the
    // manager takes the data.
    setDropping(false);
    if (m_manager.setDropped(event->mimeData()))
        event->acceptProposedAction();
}
