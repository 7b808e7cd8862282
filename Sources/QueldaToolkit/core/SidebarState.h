#pragma once

#include "Page.h"

#include <QList>
#include <QSet>
#include <QString>

// The two pieces of sidebar state kept in the user defaults, in their stored text
// forms: the collapsed groups ("collapsedGroups", sorted identifiers joined with
// ",") and the recently visited pages ("recentPages", raw page titles, most recent
// first, at most six, joined with ",").
namespace SidebarState {

constexpr auto collapsedKey = "collapsedGroups";
constexpr auto recentKey = "recentPages";
constexpr int recentLimit = 6;

// The identifiers in the stored text; empty pieces are dropped, unknown ones kept.
QSet<QString> collapsed(const QString& raw);
// The stored text after collapsing or expanding one group.
QString toggled(const QString& raw, const QString& groupId);

// The stored text after visiting a page; home, feedback and settings leave it as it is.
QString remembered(const QString& raw, Page page);
// The pages named in the stored text, in order; names of no page are skipped.
QList<Page> recent(const QString& raw);

} // namespace SidebarState
