#pragma once

#include <QIcon>
#include <QString>

// The icon theme's picture of an item's type, as file managers show it: a link, a
// folder, an application bundle, or a file's type by its name; our own folder or
// document symbol where the theme has none. Reads no file contents. Main thread
// only.
namespace FileIcon {

QIcon of(const QString& path);

} // namespace FileIcon
