#include "AssetThumb.h"

#include "MainThread.h"
#include "Pools.h"
#include "Style.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>

AssetThumb::AssetThumb(const PhotoLibrary::Asset& asset, QWidget* parent)
    : QWidget(parent)
    , m_asset(asset)
{
    setFixedSize(side, side);
}

void AssetThumb::setMarked(bool marked)
{
    if (marked == m_marked)
        return;
    m_marked = marked;
    update();
}

void AssetThumb::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_requested)
        return;
    m_requested = true;
    const QPointer<AssetThumb> self(this);
    const PhotoLibrary::Asset asset = m_asset;
    Pools::tasks().start([self, asset] {
        const QImage image =
            PhotoLibrary::requestImage(asset, QSize(requestSide, requestSide), PhotoLibrary::ContentMode::aspectFill);
        // A picture that never arrives leaves the placeholder.
        if (image.isNull())
            return;
        MainThread::post(self, [image](AssetThumb* thumb) {
            thumb->m_image = QPixmap::fromImage(image);
            thumb->update();
            emit thumb->imageArrived();
        });
    });
}

void AssetThumb::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, side, side);
    QPainterPath clip;
    clip.addRoundedRect(square, 6, 6);
    p.setClipPath(clip);
    if (m_image.isNull()) {
        QColor faint = Style::secondary(palette());
        faint.setAlphaF(0.1f);
        p.fillRect(square, faint);
    } else {
        // Fill the square, keeping the picture's proportions; the overflow is cut.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled.width(), scaled.height());
        p.drawPixmap(target, m_image, QRectF(m_image.rect()));
    }
    if (m_marked) {
        QPen pen(Style::tint(Style::Tint::red), 3);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(square.adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
    }
}
