#pragma once

#include "FileActions.h"

#include <QDBusConnection>
#include <QString>

#include <functional>

// Shows the user's Trash, as the sidebar's "打开废纸篓" asks: the desktop's file
// manager opens "trash:///" (org.freedesktop.FileManager1 on the session bus), which
// lists the home Trash and those of the other volumes together. When no file manager
// shows it within the time limit, the home Trash's files/ folder opens instead,
// created first when missing: with the fallback when given, else in the desktop's
// default application for folders, and FileActions::reports() says when that failed.
namespace TrashOpener {

using FolderOpener = std::function<void(const QString& folder)>;

// Returns at once; the file manager's answer is awaited on the event loop.
void open(const QDBusConnection& bus = QDBusConnection::sessionBus(), FolderOpener fallback = {});

} // namespace TrashOpener
