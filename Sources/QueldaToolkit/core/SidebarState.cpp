/*
 * Parses comma-joined text and returns the result or a new text; nothing is stored here, so the
 * caller must save what it gets back.
 */
#include "SidebarState.h"

#include <QStringList>

#include <algorithm>

namespace SidebarState {

QSet<QString> collapsed(const QString& raw)
{
    const QStringList pieces = raw.split(u',', Qt::SkipEmptyParts);
    return QSet<QString>(pieces.begin(), pieces.end());
}

QString toggled(const QString& raw, const QString& groupId)
{
    QSet<QString> set = collapsed(raw);
    if (set.contains(groupId))
        set.remove(groupId);
    else
        set.insert(groupId);
    // A set has no dependable order; sorting gives the same groups the same text.
    QStringList ids(set.begin(), set.end());
    std::sort(ids.begin(), ids.end());
    return ids.join(u',');
}

QString remembered(const QString& raw, Page page)
{
    if (!Pages::isRecordable(page))
        return raw;
    const QString name = Pages::rawValue(page);
    QStringList list = raw.split(u',', Qt::SkipEmptyParts);
    // Removing the name first moves a revisited page to the front instead of listing it twice:
    // visiting c turns "a,b,c" into "c,a,b".
    list.removeAll(name);
    list.prepend(name);
    return list.mid(0, recentLimit).join(u',');
}

QList<Page> recent(const QString& raw)
{
    QList<Page> pages;
    for (const QString& piece : raw.split(u',', Qt::SkipEmptyParts)) {
        if (const auto page = Pages::fromRawValue(piece))
            pages.append(*page);
    }
    return pages;
}

} // namespace SidebarState
