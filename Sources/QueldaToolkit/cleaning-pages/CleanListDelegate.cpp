#include "CleanListDelegate.h"

#include "ByteCount.h"
#include "CleanListModel.h"
#include "CleanTree.h"
#include "Localization.h"
#include "ScanModel.h"
#include "Style.h"
#include "WrappedText.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int hMargin = 12;
constexpr int groupRowHeight = 30;

QFont groupNameFont()
{
    return Style::font(Style::Text::headline);
}
QFont groupLinkFont()
{
    return Style::font(Style::Text::callout);
}

} // namespace

CleanListDelegate::CleanListDelegate(CleanListModel& model, CleanTree& view, Thumb& thumb, ItemRow::Options options,
                                     QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_view(view)
    , m_thumb(thumb)
    , m_options(std::move(options))
{
}

QString CleanListDelegate::groupButtonTitle(bool fullySelected)
{
    return fullySelected ? L("取消本组") : L("全选本组");
}

int CleanListDelegate::rowWidth() const
{
    return m_view.viewport()->width();
}

ItemRow::Geometry CleanListDelegate::itemGeometry(const QModelIndex& index, const QRect& rect) const
{
    const int row = m_model.itemRow(index);
    return ItemRow::layout(m_model.scanModel().items()[row], m_options, rect, m_view.isExpanded(index));
}

QRect CleanListDelegate::groupButtonRect(const QModelIndex& index, const QRect& rect) const
{
    if (m_model.scanModel().protectGroups())
        return {};
    const QString title = groupButtonTitle(m_model.isGroupFullySelected(m_model.groupOf(index)));
    const QFontMetrics fm(groupLinkFont());
    const int w = fm.horizontalAdvance(title) + 8;
    return QRect(rect.right() - hMargin - w + 1, rect.top() + (rect.height() - fm.height()) / 2, w, fm.height());
}

int CleanListDelegate::groupHeight()
{
    return groupRowHeight;
}

int CleanListDelegate::plainItemHeight(bool dated) const
{
    CleanItem sample;
    if (dated)
        sample.date = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    return ItemRow::layout(sample, m_options, QRect(0, 0, rowWidth(), 0), false).height;
}

QSize CleanListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = rowWidth();
    switch (m_model.kind(index)) {
    case CleanListModel::Kind::group: return QSize(width, groupRowHeight);
    case CleanListModel::Kind::related: return QSize(width, ItemRow::relatedHeight());
    case CleanListModel::Kind::item: break;
    }
    return QSize(width, itemGeometry(index, QRect(0, 0, width, 0)).height);
}

void CleanListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QRect rect = option.rect;
    rect.setLeft(0);
    rect.setWidth(rowWidth());
    switch (m_model.kind(index)) {
    case CleanListModel::Kind::group: {
        QStyleOptionViewItem o = option;
        o.rect = rect;
        paintGroup(painter, o, index);
        return;
    }
    case CleanListModel::Kind::related:
        ItemRow::paintRelated(painter, rect, index.data(CleanListModel::PathRole).toString(), m_view.palette());
        return;
    case CleanListModel::Kind::item: break;
    }
    const int row = m_model.itemRow(index);
    const CleanItem& item = m_model.scanModel().items()[row];
    const bool checked = m_model.scanModel().selected().contains(item.url);
    ItemRow::paint(painter, rect, item, m_options, checked, m_view.isExpanded(index), m_thumb, &m_view);
    // A hairline between items, as the platform's plain list draws.
    painter->save();
    painter->setPen(Style::primary(m_view.palette(), 0.07));
    painter->drawLine(rect.left() + hMargin, rect.bottom(), rect.right() - hMargin, rect.bottom());
    painter->restore();
}

void CleanListDelegate::paintGroup(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const QPalette& palette = m_view.palette();
    const int g = m_model.groupOf(index);
    const CleanGroup& group = m_model.groups()[g];
    const QRect rect = option.rect;
    painter->save();
    painter->fillRect(rect, Style::primary(palette, 0.04));

    QRect button = groupButtonRect(index, rect);
    const QFont sizeFont = Style::font(Style::Text::callout);
    const QString size = ByteCount::file(group.size);
    const int sizeWidth = QFontMetrics(sizeFont).horizontalAdvance(size);
    const int sizeRight = button.isNull() ? rect.right() - hMargin : button.left() - 10;
    const QRect sizeRect(sizeRight - sizeWidth, rect.top(), sizeWidth + 1, rect.height());

    painter->setPen(palette.color(QPalette::Text));
    painter->setFont(groupNameFont());
    const QRect nameRect(rect.left() + hMargin, rect.top(), sizeRect.left() - 12 - rect.left() - hMargin,
                         rect.height());
    WrappedText::drawLine(painter, nameRect, Qt::AlignLeft | Qt::AlignVCenter, group.name);
    painter->setPen(Style::secondary(palette));
    painter->setFont(sizeFont);
    painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, size);
    if (!button.isNull()) {
        painter->setPen(palette.color(QPalette::Link));
        painter->setFont(groupLinkFont());
        painter->drawText(button, Qt::AlignCenter | Qt::TextSingleLine,
                          groupButtonTitle(m_model.isGroupFullySelected(g)));
    }
    painter->restore();
}

bool CleanListDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    QRect rect = option.rect;
    rect.setLeft(0);
    rect.setWidth(rowWidth());
    const QPoint pos = mouse->position().toPoint();
    switch (m_model.kind(index)) {
    case CleanListModel::Kind::group: {
        const QRect button = groupButtonRect(index, rect);
        if (!button.isNull() && button.contains(pos)) {
            if (event->type() == QEvent::MouseButtonRelease)
                m_model.toggleGroup(m_model.groupOf(index));
            return true;
        }
        // Sections stay open: a double click on a header must not fold it.
        return event->type() == QEvent::MouseButtonDblClick;
    }
    case CleanListModel::Kind::related: return false;
    case CleanListModel::Kind::item: break;
    }
    const ItemRow::Geometry g = itemGeometry(index, rect);
    if (g.checkbox.adjusted(-4, -4, 4, 4).contains(pos)) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            m_model.setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return true;
    }
    if (!g.expand.isNull() && g.expand.contains(pos)) {
        if (event->type() == QEvent::MouseButtonRelease)
            emit expandRequested(index);
        return true;
    }
    return event->type() == QEvent::MouseButtonDblClick;
}
