#include "ClipboardRowDelegate.h"

#include "ClipboardListModel.h"
#include "Style.h"
#include "Symbols.h"
#include "WrappedText.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

constexpr int hPadding = 10;
constexpr int vPadding = 6;
constexpr int spacing = 8;
constexpr int symbolWidth = 20;
constexpr int symbolSize = 16;

QFont previewFont()
{
    return Style::font(Style::Text::body);
}

QFont detailFont()
{
    return Style::font(Style::Text::caption2);
}

int pinSize()
{
    return Style::font(Style::Text::caption).pixelSize() + 2;
}

QSize iconSize(const QImage& thumbnail)
{
    if (thumbnail.isNull())
        return {symbolWidth, symbolSize};
    return thumbnail.size().scaled(ClipboardListModel::thumbnailSize, Qt::KeepAspectRatio);
}

} // namespace

ClipboardRowDelegate::ClipboardRowDelegate(int previewLines, QWidget* viewport, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_previewLines(previewLines)
    , m_viewport(viewport)
{
}

ClipboardRowDelegate::Layout ClipboardRowDelegate::layout(const QRect& rect, const QModelIndex& index) const
{
    const QRect inner = rect.adjusted(hPadding, vPadding, -hPadding, -vPadding);
    const QSize icon = iconSize(index.data(ClipboardListModel::ThumbnailRole).value<QImage>());
    const bool pinned = index.data(ClipboardListModel::PinnedRole).toBool();
    const int textLeft = inner.left() + icon.width() + spacing;
    const int textRight = inner.right() - (pinned ? pinSize() + spacing : 0);
    const int textWidth = std::max(1, textRight - textLeft + 1);
    const int previewHeight =
        std::max(WrappedText::height(index.data().toString(), previewFont(), textWidth, m_previewLines),
                 QFontMetrics(previewFont()).lineSpacing());
    const int detailHeight = QFontMetrics(detailFont()).lineSpacing();
    const int textHeight = previewHeight + 1 + detailHeight;
    const int height = std::max(textHeight, icon.height());
    const int top = inner.top() + (inner.height() - height) / 2;
    const int textTop = top + (height - textHeight) / 2;
    Layout l;
    l.icon = QRect(QPoint(inner.left(), top + (height - icon.height()) / 2), icon);
    l.preview = QRect(textLeft, textTop, textWidth, previewHeight);
    l.detail = QRect(textLeft, textTop + previewHeight + 1, textWidth, detailHeight);
    l.pin = pinned
        ? QRect(inner.right() - pinSize() + 1, inner.top() + (inner.height() - pinSize()) / 2, pinSize(), pinSize())
        : QRect();
    return l;
}

QSize ClipboardRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    const int width = std::max(m_viewport->width(), 200);
    const Layout l = layout(QRect(0, 0, width, 1000), index);
    const int content = std::max(l.icon.height(), l.detail.bottom() - l.preview.top() + 1);
    return {width, content + 2 * vPadding};
}

void ClipboardRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    if (option.state & QStyle::State_MouseOver) {
        QPainterPath path;
        path.addRoundedRect(QRectF(option.rect).adjusted(4, 1, -4, -1), 6, 6);
        painter->fillPath(path, Style::primary(palette, 0.07));
    }
    const Layout l = layout(option.rect, index);
    const QImage thumbnail = index.data(ClipboardListModel::ThumbnailRole).value<QImage>();
    if (!thumbnail.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(l.icon, thumbnail);
    } else {
        const bool files = index.data(ClipboardListModel::KindRole).toInt() == int(ClipItem::Kind::files);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap symbol = Symbols::pixmap(files ? QStringLiteral("doc") : QStringLiteral("text.alignleft"),
                                               symbolSize, Style::secondary(palette), ratio);
        painter->drawPixmap(QRect(l.icon.left() + (symbolWidth - symbolSize) / 2, l.icon.top(), symbolSize, symbolSize),
                            symbol);
    }
    painter->setPen(palette.color(QPalette::Text));
    WrappedText::draw(painter, l.preview, index.data().toString(), previewFont(), m_previewLines);
    painter->setPen(Style::secondary(palette));
    painter->setFont(detailFont());
    painter->drawText(
        l.detail, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(detailFont())
            .elidedText(index.data(ClipboardListModel::DetailRole).toString(), Qt::ElideRight, l.detail.width()));
    if (l.pin.isValid()) {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(
            l.pin, Symbols::pixmap(QStringLiteral("pin.fill"), l.pin.width(), Style::tint(Style::Tint::orange), ratio));
    }
    painter->restore();
}
