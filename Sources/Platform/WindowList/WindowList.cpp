#include "WindowList.h"

#include "X11Connection.h"

#include <QMutex>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace WindowList {

namespace {

// One connection for the life of the process, opened on first use; the mutex
// keeps the calls of several threads apart.
QMutex mutex;
Display* display = nullptr;

// The open connection, or nothing without an X server. Caller holds the mutex.
Display* connection()
{
    if (!display && !qEnvironmentVariableIsEmpty("DISPLAY"))
        display = XOpenDisplay(nullptr);
    return display;
}

// The top-level windows the window manager lists, each with its process id (0
// when the window names none). Caller holds the mutex.
QList<std::pair<Window, qint32>> clients(Display* d)
{
    QList<std::pair<Window, qint32>> list;
    for (const long window : X11Connection::property(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW, 4096)) {
        const std::vector<long> pid = X11Connection::property(d, Window(window), "_NET_WM_PID", XA_CARDINAL);
        list.append({Window(window), pid.empty() ? 0 : qint32(pid.front())});
    }
    return list;
}

} // namespace

QHash<qint32, QString> owners()
{
    QMutexLocker locker(&mutex);
    QHash<qint32, QString> owners;
    Display* d = connection();
    if (!d)
        return owners;
    // A window can go away between the listing and the next request about it.
    X11Connection::ErrorTrap trap(d);
    for (const auto& [window, pid] : clients(d)) {
        if (pid <= 0 || owners.contains(pid))
            continue;
        XClassHint hint{};
        QString name;
        if (XGetClassHint(d, window, &hint)) {
            name = QString::fromLocal8Bit(hint.res_class);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        owners.insert(pid, name);
    }
    return owners;
}

int closeWindowsOf(qint32 pid)
{
    QMutexLocker locker(&mutex);
    Display* d = connection();
    if (!d)
        return -1;
    // A window can go away between the listing and the next request about it.
    X11Connection::ErrorTrap trap(d);
    int asked = 0;
    for (const auto& [window, owner] : clients(d)) {
        if (owner != pid || pid <= 0)
            continue;
        // A direct user action (source 2), as from a pager.
        X11Connection::sendClientMessage(d, window, "_NET_CLOSE_WINDOW", {CurrentTime, 2, 0, 0, 0});
        ++asked;
    }
    XFlush(d);
    return asked;
}

} // namespace WindowList
