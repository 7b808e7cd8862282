#pragma once

#include "CleanItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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

// The group number, as written, of a title made from `pattern` (a looked-up text
// whose "{0}" is the number and whose text before it is the same in every title);
// absent when the title was not made from it.
std::optional<QString> numberIn(const QString& title, const QString& pattern);

// Titles groups left after a move to the Trash (ScanModel::Retitle) for a scanner
// whose titles start with a number made from `pattern` and whose kept member's
// detail starts with `keptMark`. A group without a kept member gets the one `choose`
// names, marked as kept. `title` makes the new title from the group's number, its
// members, the kept one and the size of the others. A group whose title was not made
// from the pattern is left as it is.
void retitle(const QList<QList<CleanItem*>>& groups, const QString& pattern, const QString& keptMark,
             const std::function<CleanItem*(const QList<CleanItem*>& members)>& choose,
             const std::function<QString(const QString& number, const QList<CleanItem*>& members, const CleanItem& kept,
                                         qint64 freed)>& title);

} // namespace CleanGroups
