#pragma once

#include "CleanItem.h"

#include <QList>
#include <QString>
#include <QStringList>

// The sections of a review list: items grouped by their group title, the groups in
// the order of their first item and the items in their list order.
struct CleanGroup {
    QString name;       // the empty text for items without a group title
    QList<int> rows;    // indexes into the item list
    qint64 size = 0;    // every member counts, blocked ones included
    int selectable = 0; // members that are not blocked
    int start = 0;      // members of the groups before it: where it begins in the grouped list
};

namespace CleanGroups {

QList<CleanGroup> build(const QList<CleanItem>& items);

// A single untitled group is shown as a flat list without section headers.
bool isFlat(const QList<CleanGroup>& groups);

} // namespace CleanGroups
