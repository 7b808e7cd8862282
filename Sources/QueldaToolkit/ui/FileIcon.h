#pragma once

#include <QIcon>
#include <QString>

// The icon theme's picture of a file's type, as file managers show it. Reads no
// file contents: the type comes from the name. Main thread only.
namespace FileIcon {

QIcon of(const QString& path);

} // namespace FileIcon
