#include "CleanListModel.h"

#include "ScanModel.h"

namespace {

// An index's internal id names its parent: 0 for the root, a group, or an item.
constexpr quintptr groupTag = quintptr(1) << (sizeof(quintptr) * 8 - 2);
constexpr quintptr itemTag = quintptr(1) << (sizeof(quintptr) * 8 - 3);
constexpr quintptr valueMask = itemTag - 1;

} // namespace

CleanListModel::CleanListModel(ScanModel& model, QObject* parent)
    : QAbstractItemModel(parent)
    , m_model(model)
{
    connect(&m_model, &ScanModel::itemsChanged, this, [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    });
    connect(&m_model, &ScanModel::selectedChanged, this, [this] {
        refreshGroupStates();
        emit selectionRepaint();
    });
    rebuild();
}

void CleanListModel::rebuild()
{
    const QList<CleanItem>& items = m_model.items();
    m_groups = CleanGroups::build(items);
    m_flat = m_groups.isEmpty() || CleanGroups::isFlat(m_groups);
    m_itemGroup.resize(items.size());
    m_itemPos.resize(items.size());
    m_rowOfPath.clear();
    m_rowOfPath.reserve(items.size());
    for (int g = 0; g < m_groups.size(); ++g) {
        const QList<int>& rows = m_groups[g].rows;
        for (int pos = 0; pos < rows.size(); ++pos) {
            m_itemGroup[rows[pos]] = g;
            m_itemPos[rows[pos]] = pos;
        }
    }
    for (int row = 0; row < items.size(); ++row)
        m_rowOfPath.insert(items[row].url, row);
    refreshGroupStates();
}

void CleanListModel::refreshGroupStates()
{
    const QList<CleanItem>& items = m_model.items();
    const QSet<QString>& selected = m_model.selected();
    m_groupFull.resize(m_groups.size());
    for (int g = 0; g < m_groups.size(); ++g)
        m_groupFull[g] = CleanGroups::isFullySelected(m_groups[g], items, selected);
}

void CleanListModel::toggleGroup(int group)
{
    if (group < 0 || group >= m_groups.size())
        return;
    m_model.setSelected(CleanGroups::toggled(m_groups[group], m_model.items(), m_model.selected()));
}

CleanListModel::Kind CleanListModel::kind(const QModelIndex& index) const
{
    const quintptr id = index.internalId();
    if (id & itemTag)
        return Kind::related;
    if (id & groupTag)
        return Kind::item;
    return m_flat ? Kind::item : Kind::group;
}

int CleanListModel::itemRow(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    const quintptr id = index.internalId();
    if (id & itemTag)
        return int(id & valueMask);
    if (id & groupTag) {
        const int g = int(id & valueMask);
        return m_groups[g].rows.value(index.row(), -1);
    }
    return m_flat ? index.row() : -1;
}

int CleanListModel::groupOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    if (m_flat)
        return 0;
    if (kind(index) == Kind::group)
        return index.row();
    const int row = itemRow(index);
    return row < 0 ? -1 : m_itemGroup[row];
}

QModelIndex CleanListModel::indexOfItem(int row) const
{
    if (row < 0 || row >= m_itemGroup.size())
        return {};
    if (m_flat)
        return createIndex(row, 0, quintptr(0));
    return createIndex(m_itemPos[row], 0, groupTag | quintptr(m_itemGroup[row]));
}

QModelIndex CleanListModel::indexOfPath(const QString& path) const
{
    auto found = m_rowOfPath.constFind(path);
    return found == m_rowOfPath.constEnd() ? QModelIndex() : indexOfItem(*found);
}

QModelIndex CleanListModel::indexOfGroup(int group) const
{
    if (m_flat || group < 0 || group >= m_groups.size())
        return {};
    return createIndex(group, 0, quintptr(0));
}

QModelIndex CleanListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, 0, quintptr(0));
    switch (kind(parent)) {
    case Kind::group: return createIndex(row, 0, groupTag | quintptr(parent.row()));
    case Kind::item: return createIndex(row, 0, itemTag | quintptr(itemRow(parent)));
    case Kind::related: break;
    }
    return {};
}

QModelIndex CleanListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const quintptr id = child.internalId();
    if (id & itemTag)
        return indexOfItem(int(id & valueMask));
    if (id & groupTag)
        return createIndex(int(id & valueMask), 0, quintptr(0));
    return {};
}

int CleanListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        if (m_model.items().isEmpty())
            return 0;
        return m_flat ? int(m_model.items().size()) : int(m_groups.size());
    }
    if (parent.column() != 0)
        return 0;
    switch (kind(parent)) {
    case Kind::group: return int(m_groups[parent.row()].rows.size());
    case Kind::item: {
        const int row = itemRow(parent);
        return row < 0 ? 0 : int(m_model.items()[row].related.size());
    }
    case Kind::related: break;
    }
    return 0;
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
        const CleanGroup& group = m_groups[index.row()];
        switch (role) {
        case Qt::DisplayRole: return group.name;
        case GroupRole: return index.row();
        case FullySelectedRole: return m_groupFull.value(index.row());
        default: return {};
        }
    }
    const int row = itemRow(index);
    if (row < 0)
        return {};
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
    case GroupRole: return m_flat ? 0 : m_itemGroup[row];
    case Qt::CheckStateRole: return m_model.selected().contains(item.url) ? Qt::Checked : Qt::Unchecked;
    default: return {};
    }
}

bool CleanListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || kind(index) != Kind::item)
        return false;
    const int row = itemRow(index);
    if (row < 0)
        return false;
    const CleanItem& item = m_model.items()[row];
    if (item.blocked)
        return false;
    const bool on = value.toInt() == Qt::Checked;
    if (on == m_model.selected().contains(item.url))
        return true;
    QSet<QString> selected = m_model.selected();
    if (on)
        selected.insert(item.url);
    else
        selected.remove(item.url);
    m_model.setSelected(selected);
    return true;
}

Qt::ItemFlags CleanListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (kind(index) == Kind::item) {
        const int row = itemRow(index);
        if (row >= 0 && !m_model.items()[row].blocked)
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}
