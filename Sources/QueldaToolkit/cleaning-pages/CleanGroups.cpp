#include "CleanGroups.h"

#include <QHash>

namespace CleanGroups {

QList<CleanGroup> build(const QList<CleanItem>& items)
{
    QList<CleanGroup> groups;
    QHash<QString, qsizetype> index;
    for (qsizetype row = 0; row < items.size(); ++row) {
        const CleanItem& item = items[row];
        const QString key = item.groupTitle();
        auto found = index.constFind(key);
        qsizetype at;
        if (found == index.constEnd()) {
            at = groups.size();
            index.insert(key, at);
            groups.append(CleanGroup{key, {}, 0});
        } else {
            at = *found;
        }
        groups[at].rows.append(int(row));
        groups[at].size += item.size;
    }
    return groups;
}

bool isFlat(const QList<CleanGroup>& groups)
{
    return groups.size() == 1 && groups.first().name.isEmpty();
}

QStringList unblockedPaths(const CleanGroup& group, const QList<CleanItem>& items)
{
    QStringList paths;
    for (int row : group.rows) {
        if (!items[row].blocked)
            paths.append(items[row].url);
    }
    return paths;
}

bool isFullySelected(const CleanGroup& group, const QList<CleanItem>& items, const QSet<QString>& selected)
{
    bool any = false;
    for (int row : group.rows) {
        const CleanItem& item = items[row];
        if (item.blocked)
            continue;
        if (!selected.contains(item.url))
            return false;
        any = true;
    }
    return any;
}

QSet<QString> toggled(const CleanGroup& group, const QList<CleanItem>& items, QSet<QString> selected)
{
    const bool full = isFullySelected(group, items, selected);
    for (const QString& path : unblockedPaths(group, items)) {
        if (full)
            selected.remove(path);
        else
            selected.insert(path);
    }
    return selected;
}

} // namespace CleanGroups
