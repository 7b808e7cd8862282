#pragma once

#include <QHash>
#include <QString>

// The desktop's top-level windows as the window manager lists them
// (_NET_CLIENT_LIST on the X server named by $DISPLAY). Safe to call from any
// thread; without an X server the list is empty.
namespace WindowList {

// The process ids that own a top-level window, each with the class name of its
// first window (empty when the window has none).
QHash<qint32, QString> owners();

} // namespace WindowList
