/*
 * Shows a two-level list from one array, m_tops, that holds the y where each top-level row starts
 * plus a last entry for the total height. ensureLayout rebuilds it when the rows are marked
 * changed or, with notes present, when the width differs; painting, hit-testing and cursor moves
 * call it first, then find rows by index or binary search. Those positions are list coordinates,
 * and subtracting verticalOffset turns them into viewport ones. Expansion is kept by row number,
 * so whatever may shift the rows clears it.
 */
#include "CleanTree.h"

#include "CleanListDelegate.h"
#include "CleanListModel.h"
#include "ItemRow.h"
#include "ScanModel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

void CleanTree::setModel(QAbstractItemModel* model)
{
    // A model of another type leaves this null, and ensureLayout then lays out an empty list. The
    // state is set before the base call because the base class resets the view while it installs
    // the model.
    m_model = qobject_cast<CleanListModel*>(model);
    m_expanded.clear();
    m_dirty = true;
    QAbstractItemView::setModel(model);
}

CleanListDelegate* CleanTree::delegate() const
{
    return qobject_cast<CleanListDelegate*>(itemDelegate());
}

bool CleanTree::isExpanded(const QModelIndex& index) const
{
    return index.isValid() && !index.parent().isValid() && m_expanded.contains(index.row());
}

void CleanTree::setExpanded(const QModelIndex& index, bool expanded)
{
    if (!m_model || !delegate() || !index.isValid() || index.parent().isValid() || !m_model->hasChildren(index)
        || isExpanded(index) == expanded)
        return;
    // The old layout must be current before m_expanded changes, since the height taken from it
    // below stands for the old state.
    ensureLayout();
    const int top = index.row();
    const int before = m_tops[top + 1] - m_tops[top];
    if (expanded)
        m_expanded.insert(top);
    else
        m_expanded.remove(top);
    // The expand button's title changes with the state, and with it the room left
    // for notes that wrap.
    int own = before - (expanded ? 0 : relatedCount(index)) * m_relatedHeight;
    // m_noted says that some item has notes, not that this one does, so while it is set the
    // toggled item is measured whichever it is.
    if (m_noted) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        own = delegate()->sizeHint(option, index).height();
    }
    // relatedCount(top) already sees the new state. With an own height of 40 and three related
    // paths of 20, expanding gives 40 + 60 - 40 = 60, collapsing 40 + 0 - 100 = -60.
    const int change = own + relatedCount(top) * m_relatedHeight - before;
    // The loop runs through the last entry too, so the total that the scroll range is computed
    // from moves along with the rows.
    for (qsizetype row = top + 1; row < m_tops.size(); ++row)
        m_tops[row] += change;
    updateScrollRange();
    viewport()->update();
}

int CleanTree::relatedCount(int top) const
{
    return m_expanded.contains(top) ? relatedCount(m_model->index(top, 0)) : 0;
}

int CleanTree::relatedCount(const QModelIndex& index) const
{
    return m_model->rowCount(index);
}

// Holds only while m_tops matches m_expanded: a row from 100 to 200 with three related paths of 20
// shown is itself 40 high.
int CleanTree::ownHeight(int top) const
{
    return m_tops[top + 1] - m_tops[top] - relatedCount(top) * m_relatedHeight;
}

void CleanTree::ensureLayout() const
{
    const int width = viewport()->width();
    CleanListDelegate* d = delegate();
    if (!m_model || !d) {
        // The single entry keeps m_tops.last() valid, and callers take a size below 2 as an empty
        // list. m_dirty stays as it was.
        m_tops = {0};
        return;
    }
    // Only items with notes wrap; without them a new width changes no height.
    if (!m_dirty && (width == m_laidOutWidth || !m_noted))
        return;
    // Cleared before the scroll range is set at the end, so a call back into the view from there
    // does not start the layout again.
    m_dirty = false;
    m_laidOutWidth = width;
    m_relatedHeight = ItemRow::relatedHeight();

    // Only items with notes need measuring: the rest take one of two heights. The
    // marks come in the order of the rows, so the walk reads them front to back,
    // and it finds the header rows from the groups' sizes without an index per row.
    const ScanModel& scan = m_model->scanModel();
    const QList<CleanGroup>& groups = scan.groups();
    const quint8* mark = scan.groupedMarks().constData();
    const int plain[2] = {d->plainItemHeight(false), d->plainItemHeight(true)};
    const int header = d->groupHeight();
    // A set has no order, but the walk needs ascending rows: {7, 2} becomes 2, 7, -1. The closing
    // -1 matches no row, so the pointer never runs past the end.
    QList<int> expanded(m_expanded.cbegin(), m_expanded.cend());
    std::sort(expanded.begin(), expanded.end());
    expanded.append(-1);
    const int* nextExpanded = expanded.constData();
    QStyleOptionViewItem option;
    const_cast<CleanTree*>(this)->initViewItemOption(&option);

    const int rows = m_model->rowCount();
    m_tops.resize(rows + 1);
    int* tops = m_tops.data();
    qsizetype group = 0;
    int nextHeader = m_model->flat() ? -1 : 0;
    int y = 0;
    m_noted = false;
    for (int top = 0; top < rows; ++top) {
        tops[top] = y;
        if (top == nextHeader) {
            y += header;
            ++group;
            // A group's start counts items only, so the headers already passed are added: with
            // groups of 3 and 2 items, the second starts at 3 and its header is row 3 + 1 = 4.
            nextHeader = group < groups.size() ? groups[group].start + int(group) : -1;
            continue;
        }
        // Marks exist for items only; a header row leaves the loop body above without using one
        // up.
        const quint8 marks = *mark++;
        if (marks & ScanModel::noted) {
            m_noted = true;
            y += d->sizeHint(option, m_model->index(top, 0)).height();
        } else {
            y += plain[marks & ScanModel::dated ? 1 : 0];
        }
        if (top == *nextExpanded) {
            y += relatedCount(top) * m_relatedHeight;
            ++nextExpanded;
        }
    }
    tops[rows] = y;
    updateScrollRange();
}

void CleanTree::updateScrollRange() const
{
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    // A list shorter than the viewport gets the range 0 to 0; one of 900 in a viewport of 600
    // scrolls from 0 to 300.
    bar->setRange(0, std::max(0, m_tops.last() - page));
    bar->setPageStep(page);
    bar->setSingleStep(20);
}

int CleanTree::topRowAt(int y) const
{
    // The total is left out of the search, so a y past the end gives the last row. With starts 0,
    // 30, 70 and total 110, y = 30 finds 70 as the first start after it, hence row 1.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, y);
    return int(after - m_tops.cbegin()) - 1;
}

QModelIndex CleanTree::indexAtY(int y) const
{
    ensureLayout();
    if (m_tops.size() < 2 || y < 0 || y >= m_tops.last())
        return {};
    const int top = topRowAt(y);
    const QModelIndex index = m_model->index(top, 0);
    // Negative within the item itself. For a row at 100 with own height 40 and related paths of
    // 20, y = 165 gives 25, which is related path 1.
    const int below = y - m_tops[top] - ownHeight(top);
    return below < 0 ? index : m_model->index(below / m_relatedHeight, 0, index);
}

int CleanTree::rowTop(const QModelIndex& index) const
{
    ensureLayout();
    if (!m_model || !index.isValid() || index.model() != m_model)
        return -1;
    const QModelIndex parent = index.parent();
    if (!parent.isValid())
        return index.row() < m_tops.size() - 1 ? m_tops[index.row()] : -1;
    if (!isExpanded(parent))
        return -1;
    return m_tops[parent.row()] + ownHeight(parent.row()) + index.row() * m_relatedHeight;
}

QRect CleanTree::visualRect(const QModelIndex& index) const
{
    const int top = rowTop(index);
    if (top < 0)
        return {};
    const int height = index.parent().isValid() ? m_relatedHeight : ownHeight(index.row());
    return QRect(0, top - verticalOffset(), viewport()->width(), height);
}

void CleanTree::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const int page = viewport()->height();
    // visualRect has subtracted the scroll offset; adding it back gives list coordinates, which
    // are what the scroll bar counts in.
    const int top = rect.top() + verticalOffset();
    int value = verticalOffset();
    switch (hint) {
    case PositionAtTop: value = top; break;
    case PositionAtBottom: value = top + rect.height() - page; break;
    case PositionAtCenter: value = top - (page - rect.height()) / 2; break;
    case EnsureVisible:
        // A row already fully in view leaves the value alone. One below the page is brought to the
        // bottom edge, but a row taller than the page shows its top. The scroll bar clamps values
        // outside its range.
        if (rect.top() < 0)
            value = top;
        else if (rect.bottom() >= page)
            value = std::min(top, top + rect.height() - page);
        break;
    }
    verticalScrollBar()->setValue(value);
}

QModelIndex CleanTree::indexAt(const QPoint& point) const
{
    return indexAtY(point.y() + verticalOffset());
}

void CleanTree::reset()
{
    m_expanded.clear();
    m_dirty = true;
    QAbstractItemView::reset();
}

void CleanTree::rowsInserted(const QModelIndex& parent, int start, int end)
{
    // Inserted rows shift the numbers below them, so the stored ones would expand the wrong items.
    m_expanded.clear();
    m_dirty = true;
    QAbstractItemView::rowsInserted(parent, start, end);
}

void CleanTree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    m_expanded.clear();
    m_dirty = true;
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

QModelIndex CleanTree::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    ensureLayout();
    if (m_tops.size() < 2)
        return {};
    const QModelIndex current = currentIndex();
    const int y = current.isValid() ? rowTop(current) : -1;
    // Without a current row, or when it sits under a collapsed item, movement starts at the first
    // row.
    if (y < 0 || action == MoveHome)
        return m_model->index(0, 0);
    const int last = m_tops.last() - 1;
    switch (action) {
    case MoveUp:
    // The pixel above a row belongs to whatever is shown there, so moving up from an item can land
    // on the last related path of the one before.
    case MovePrevious: return y > 0 ? indexAtY(y - 1) : current;
    case MoveDown:
    case MoveNext: return indexAtY(std::min(last, y + visualRect(current).height()));
    case MovePageUp: return indexAtY(std::max(0, y - viewport()->height()));
    case MovePageDown: return indexAtY(std::min(last, y + viewport()->height()));
    case MoveEnd: return indexAtY(last);
    default: return current;
    }
}

int CleanTree::horizontalOffset() const
{
    return 0;
}

int CleanTree::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool CleanTree::isIndexHidden(const QModelIndex& index) const
{
    return index.parent().isValid() && !isExpanded(index.parent());
}

void CleanTree::setSelection(const QRect&, QItemSelectionModel::SelectionFlags)
{
    // Rows are chosen with their checkboxes; the view keeps no selection.
}

QRegion CleanTree::visualRegionForSelection(const QItemSelection&) const
{
    return {};
}

void CleanTree::updateGeometries()
{
    ensureLayout();
    // Needed apart from ensureLayout, which returns early when only the viewport's height changed.
    updateScrollRange();
    QAbstractItemView::updateGeometries();
}

void CleanTree::paintEvent(QPaintEvent* event)
{
    ensureLayout();
    CleanListDelegate* d = delegate();
    if (!d || m_tops.size() < 2)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int width = viewport()->width();
    const int offset = verticalOffset();
    const QRect area = event->rect();
    // Starts at the row under the top of the exposed area and stops at the first one starting
    // below it, so the cost follows the area and not the list's length.
    for (int top = topRowAt(area.top() + offset); top < m_tops.size() - 1 && m_tops[top] - offset <= area.bottom();
         ++top) {
        const QModelIndex index = m_model->index(top, 0);
        const int own = ownHeight(top);
        option.rect = QRect(0, m_tops[top] - offset, width, own);
        d->paint(&painter, option, index);
        const int related = relatedCount(top);
        for (int i = 0; i < related; ++i) {
            option.rect = QRect(0, m_tops[top] - offset + own + i * m_relatedHeight, width, m_relatedHeight);
            d->paint(&painter, option, m_model->index(i, 0, index));
        }
    }
}

void CleanTree::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // Notes wrap at the new width (ensureLayout measures them again).
    updateGeometries();
}

void CleanTree::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Space && current.isValid() && (current.flags() & Qt::ItemIsUserCheckable)) {
        // Only a full check counts as on, so a partly checked row becomes checked.
        const bool on = current.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model()->setData(current, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}
