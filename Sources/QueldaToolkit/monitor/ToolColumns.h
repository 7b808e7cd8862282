#pragma once

#include <QString>
#include <QStringList>

// Columns of a line of tool output that are separated by runs of spaces, as ps
// prints them, where the last column may hold spaces itself (a command's path).
namespace ToolColumns {

// The first count − 1 pieces of the line, leading spaces and runs of spaces
// separating nothing, and as last piece the rest of the line after them, its
// leading spaces skipped. Fewer pieces when the line has fewer; never an empty
// last piece.
QStringList split(const QString& line, int count);

} // namespace ToolColumns
