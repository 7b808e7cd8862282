#pragma once

#include "CleanItem.h"
#include "Impact.h"

#include <QList>
#include <QString>

#include <functional>

// Finds the caches, logs and leftovers in the home folder that the junk page
// offers: application caches, logs, five developer caches, command-line tool
// caches, local device backups, Mail's attachment downloads and installer images
// in Downloads. Only reads; nothing is moved or deleted here.
namespace JunkScanner {

// Runs synchronously on the calling thread and calls the reporter from it. Never
// fails: whatever cannot be read is left out. Items come in display order.
QList<CleanItem> scan(const std::function<void(const QString&)>& progress);

// The grading of a direct child of ~/Library/Caches and of ~/.cache, by name.
Impact::Note gradeLibraryCache(const QString& name);
Impact::Note gradeDotCache(const QString& name);

// The lower-case extensions of installer images and packages.
bool isInstallerExtension(const QString& lowerSuffix);

} // namespace JunkScanner
