#pragma once

#include "CleanItem.h"

#include <QList>
#include <QSet>
#include <QString>

// The sections of a review list: items grouped by their group title, the groups in
// the order of their first item and the items in their list order.
struct CleanGroup {
    QString name;    // the empty text for items without a group title
    QList<int> rows; // indexes into the item list
    qint64 size = 0; // every member counts, blocked ones included
};

namespace CleanGroups {

QList<CleanGroup> build(const QList<CleanItem>& items);

// A single untitled group is shown as a flat list without section headers.
bool isFlat(const QList<CleanGroup>& groups);

// The paths of the group's members that can be selected, in list order.
QStringList unblockedPaths(const CleanGroup& group, const QList<CleanItem>& items);

// True when the group has selectable members and all of them are selected.
bool isFullySelected(const CleanGroup& group, const QList<CleanItem>& items, const QSet<QString>& selected);

// The selection after pressing the group's button: removes the group's selectable
// paths when it is fully selected, adds them otherwise. Blocked members are never touched.
QSet<QString> toggled(const CleanGroup& group, const QList<CleanItem>& items, QSet<QString> selected);

} // namespace CleanGroups
