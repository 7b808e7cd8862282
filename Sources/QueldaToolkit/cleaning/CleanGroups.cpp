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
            groups.append(CleanGroup{key, {}, 0, 0, 0});
        } else {
            at = *found;
        }
        CleanGroup& group = groups[at];
        group.rows.append(int(row));
        group.size += item.size;
        group.selectable += item.blocked ? 0 : 1;
    }
    int start = 0;
    for (CleanGroup& group : groups) {
        group.start = start;
        start += int(group.rows.size());
    }
    return groups;
}

bool isFlat(const QList<CleanGroup>& groups)
{
    return groups.size() == 1 && groups.first().name.isEmpty();
}

} // namespace CleanGroups
