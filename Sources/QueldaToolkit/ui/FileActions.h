#pragma once

#include <QString>
#include <QStringList>

// What the row's context menu does with an item: show it in the desktop's file
// manager, or open it in its default application.
namespace FileActions {

// Shows the item selected in the file manager (org.freedesktop.FileManager1), or,
// when no file manager answers on the session bus, opens its parent folder.
void reveal(const QString& path);
// Shows several items selected at once (in the folder of the first when no file
// manager answers).
void revealAll(const QStringList& paths);

// Opens a folder in the file manager, or in the desktop's default application for
// folders when no file manager answers on the session bus.
void showFolder(const QString& folder);

// Opens the item in its default application. Programs, scripts and desktop entries
// are revealed instead: a cleaning list is no place to start one by accident.
void open(const QString& path);

// True for items that opening would run: executable files, scripts and desktop entries.
bool wouldRun(const QString& path);

} // namespace FileActions
