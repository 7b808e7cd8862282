/*
 * Presents the ScanModel's items and groups to Qt as a two-level tree while storing no rows of its
 * own. Each index carries an internal id made of a kind tag and a number, and kind(), itemRow()
 * and parent() read the row's meaning back from it. The index() and indexOf functions build those
 * ids and must agree on row numbers, which come from the group starts. Selection edits go to the
 * ScanModel, and its signals come back as a reset or a repaint.
 */
#include "CleanListModel.h"

#include "ScanModel.h"

namespace {

// An index's internal id says what its row is: a group's header or an item at the
// top level, or one of an item's related paths; the rest of the id is the group or
// the item's row.
constexpr quintptr headerTag = quintptr(1) << (sizeof(quintptr) * 8 - 2);
// With 64-bit ids the header tag is bit 62, this tag is bit 61 and the mask keeps bits 0 to 60, so
// a number never touches a tag.
constexpr quintptr relatedTag = quintptr(1) << (sizeof(quintptr) * 8 - 3);
constexpr quintptr valueMask = relatedTag - 1;

} // namespace

CleanListModel::CleanListModel(ScanModel& model, QObject* parent)
    : QAbstractItemModel(parent)
    , m_model(model)
{
    // Ids hold positions in the item list, which a new list can reassign, so views must drop every
    // index they keep.
    connect(&m_model, &ScanModel::itemsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // A reset would also lose the view's expanded rows, so a selection change takes this lighter
    // path.
    connect(&m_model, &ScanModel::selectedChanged, this, &CleanListModel::selectionRepaint);
}

const QList<CleanGroup>& CleanListModel::groups() const
{
    return m_model.groups();
}

bool CleanListModel::flat() const
{
    return m_model.groups().isEmpty() || CleanGroups::isFlat(m_model.groups());
}

bool CleanListModel::isGroupFullySelected(int group) const
{
    return m_model.isGroupFullySelected(group);
}

void CleanListModel::toggleGroup(int group)
{
    m_model.toggleGroup(group);
}

// Counts the items before the group plus one header for each earlier group. Groups of 3 and 2
// items start at 0 and 3, so their headers stand at rows 0 and 4.
int CleanListModel::headerRow(int group) const
{
    return m_model.groups()[group].start + group;
}

int CleanListModel::groupAtRow(int row) const
{
    // Header rows rise with their group, so the last header at or above the row
    // names its group.
    const QList<CleanGroup>& groups = m_model.groups();
    int low = 0;
    int high = int(groups.size()) - 1;
    while (low < high) {
        // Rounding up makes low = mid advance when two candidates remain; rounding down would loop
        // forever. With headers at rows 0 and 4, row 3 tries group 1, finds 4 above 3 and settles
        // on group 0.
        const int mid = (low + high + 1) / 2;
        if (headerRow(mid) <= row)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

CleanListModel::Kind CleanListModel::kind(const QModelIndex& index) const
{
    const quintptr id = index.internalId();
    if (id & relatedTag)
        return Kind::related;
    return (id & headerTag) ? Kind::group : Kind::item;
}

int CleanListModel::itemRow(const QModelIndex& index) const
{
    // A header's id holds a group number, which must not be mistaken for an item row.
    if (!index.isValid() || (index.internalId() & headerTag))
        return -1;
    return int(index.internalId() & valueMask);
}

int CleanListModel::groupOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    if (flat())
        return 0;
    if (kind(index) == Kind::group)
        return int(index.internalId() & valueMask);
    return m_model.groupOf(itemRow(index));
}

QModelIndex CleanListModel::indexOfItem(int row) const
{
    if (row < 0 || row >= m_model.items().size())
        return {};
    if (flat())
        return createIndex(row, 0, quintptr(row));
    const int group = m_model.groupOf(row);
    return createIndex(headerRow(group) + 1 + m_model.placeInGroup(row), 0, quintptr(row));
}

QModelIndex CleanListModel::indexOfPath(const QString& path) const
{
    return indexOfItem(m_model.rowOfPath(path));
}

QModelIndex CleanListModel::indexOfGroup(int group) const
{
    if (flat() || group < 0 || group >= m_model.groups().size())
        return {};
    return createIndex(headerRow(group), 0, headerTag | quintptr(group));
}

QModelIndex CleanListModel::index(int row, int column, const QModelIndex& parent) const
{
    // rowCount() is 0 under headers and related paths, so past this check a valid parent is an
    // item.
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    // The id names the owning item for parent(); which path it is stays in the index's own row.
    if (parent.isValid())
        return createIndex(row, 0, relatedTag | quintptr(itemRow(parent)));
    if (flat())
        return createIndex(row, 0, quintptr(row));
    const int group = groupAtRow(row);
    const int place = row - headerRow(group) - 1;
    if (place < 0)
        return createIndex(row, 0, headerTag | quintptr(group));
    // The group's row list turns a display place into an item index, so a group's items need not
    // be neighbours in items().
    return createIndex(row, 0, quintptr(m_model.groups()[group].rows[place]));
}

QModelIndex CleanListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || !(child.internalId() & relatedTag))
        return {};
    return indexOfItem(int(child.internalId() & valueMask));
}

int CleanListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        const int items = int(m_model.items().size());
        return flat() ? items : items + int(m_model.groups().size());
    }
    if (parent.column() != 0 || kind(parent) != Kind::item)
        return 0;
    return int(m_model.items()[itemRow(parent)].related.size());
}

bool CleanListModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

int CleanListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant CleanListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Kind k = kind(index);
    if (role == KindRole)
        return int(k);
    if (k == Kind::group) {
        const int group = int(index.internalId() & valueMask);
        switch (role) {
        case Qt::DisplayRole: return m_model.groups()[group].name;
        case GroupRole: return group;
        case FullySelectedRole: return m_model.isGroupFullySelected(group);
        default: return {};
        }
    }
    const int row = itemRow(index);
    const CleanItem& item = m_model.items()[row];
    if (k == Kind::related) {
        if (role == Qt::DisplayRole || role == PathRole)
            return item.related.value(index.row());
        if (role == ItemRowRole)
            return row;
        return {};
    }
    switch (role) {
    case Qt::DisplayRole: return item.title;
    case PathRole: return item.url;
    case ItemRowRole: return row;
    case GroupRole: return groupOf(index);
    case Qt::CheckStateRole: return m_model.selected().contains(item.url) ? Qt::Checked : Qt::Unchecked;
    default: return {};
    }
}

bool CleanListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || kind(index) != Kind::item)
        return false;
    const int row = itemRow(index);
    if (m_model.items()[row].blocked)
        return false;
    // No dataChanged is emitted here: the ScanModel's selectedChanged signal leads to the repaint.
    m_model.setItemSelected(row, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags CleanListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (kind(index) == Kind::item && !m_model.items()[itemRow(index)].blocked)
        f |= Qt::ItemIsUserCheckable;
    return f;
}
