#pragma once

#include "CleanItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Space developer tools fill and can rebuild: dependency and build folders inside
// the user's projects, and the well-known caches of developer tools in the home.
namespace DevScanner {

// Artefacts and tool folders must occupy more than this to be listed.
constexpr qint64 sizeFloor = 1048576;
// Folders are listed down to this depth below a root (the root is depth 0).
constexpr int depthLimit = 7;
// A project untouched for longer than this is stale and its artefact preselected.
constexpr qint64 staleSeconds = 90 * 86400;

QList<CleanItem> scan(const QStringList& roots, const std::function<void(const QString&)>& report);
// The same with the current time supplied (tests).
QList<CleanItem> scan(const QStringList& roots, const std::function<void(const QString&)>& report,
                      const std::function<QDateTime()>& now);

} // namespace DevScanner
