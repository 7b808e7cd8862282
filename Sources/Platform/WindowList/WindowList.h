#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The desktop's top-level windows as the window manager lists them
// (_NET_CLIENT_LIST on the X server named by $DISPLAY). Safe to call from any
// thread; without an X server the list is empty.
namespace WindowList {

// The process ids that own a top-level window, each with the class name of its
// first window (empty when the window has none).
QHash<qint32, QString> owners();

// Asks the window manager to close every top-level window of the process, as a
// pager's close button does (_NET_CLOSE_WINDOW): the application decides itself
// whether it quits. Returns the number of windows asked, or -1 when no X server
// answers.
int closeWindowsOf(qint32 pid);

} // namespace WindowList
