/*
 * Sorts review items into titled sections and renames those sections after some members have left.
 * build() files each item under its group title and then numbers where each section starts;
 * retitle() writes one common title into all members of a group, so a later build() puts them
 * together again.
 */
#include "CleanGroups.h"

#include <QHash>

#include <algorithm>

namespace CleanGroups {

QList<CleanGroup> build(const QList<CleanItem>& items)
{
    QList<CleanGroup> groups;
    // Holds positions, not pointers, because appending to the list can move its elements.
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
    // Groups of 3, 1 and 2 rows start at 0, 3 and 4.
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

std::optional<QString> numberIn(const QString& title, const QString& pattern)
{
    const qsizetype at = pattern.indexOf(QLatin1String("{0}"));
    if (at < 0 || !title.startsWith(QStringView(pattern).left(at)))
        return std::nullopt;
    qsizetype end = at;
    // isDigit() also accepts digits of other scripts; the limit keeps to 0–9. With the pattern
    // "Group {0}", the title "Group 12, 3 files" gives "12".
    while (end < title.size() && title[end].isDigit() && title[end].unicode() < 128)
        ++end;
    if (end == at)
        return std::nullopt;
    return title.mid(at, end - at);
}

void retitle(const QList<QList<CleanItem*>>& groups, const QString& pattern, const QString& keptMark,
             const std::function<CleanItem*(const QList<CleanItem*>& members)>& choose,
             const std::function<QString(const QString& number, const QList<CleanItem*>& members, const CleanItem& kept,
                                         qint64 freed)>& title)
{
    for (const QList<CleanItem*>& members : groups) {
        if (members.isEmpty())
            continue;
        // The title keeps the group's number, so the groups the user is looking at
        // keep theirs.
        const std::optional<QString> number = numberIn(members.front()->groupTitle(), pattern);
        if (!number)
            continue;
        const auto keptOne = std::find_if(members.begin(), members.end(),
                                          [&](const CleanItem* item) { return item->detail.startsWith(keptMark); });
        CleanItem* kept = keptOne != members.end() ? *keptOne : nullptr;
        if (!kept) {
            // The choice must be one of the members and not null, as it is used at once. The mark
            // lets the next call find it again, and clearing the preselection keeps it from being
            // removed by default.
            kept = choose(members);
            kept->detail = keptMark + kept->detail;
            kept->preselected = false;
        }
        qint64 total = 0;
        for (const CleanItem* item : members)
            total += item->size;
        // Three members of 5 bytes each give 10 freed, since the kept one stays.
        const QString text = title(*number, members, *kept, total - kept->size);
        for (CleanItem* item : members)
            item->group = text;
    }
}

} // namespace CleanGroups
