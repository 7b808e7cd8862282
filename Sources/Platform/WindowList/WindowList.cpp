#include "WindowList.h"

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

} // namespace

QHash<qint32, QString> owners()
{
    QMutexLocker locker(&mutex);
    QHash<qint32, QString> owners;
    if (!display) {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return owners;
        display = XOpenDisplay(nullptr);
        if (!display)
            return owners;
    }
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", True);
    const Atom wmPid = XInternAtom(display, "_NET_WM_PID", True);
    if (clientList == None || wmPid == None)
        return owners;
    Atom type;
    int format;
    unsigned long count = 0, rest;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), clientList, 0, 4096, False, XA_WINDOW, &type, &format,
                           &count, &rest, &data) != Success || !data || format != 32) {
        if (data)
            XFree(data);
        return owners;
    }
    const auto* windows = reinterpret_cast<const Window*>(data);
    for (unsigned long i = 0; i < count; ++i) {
        unsigned char* pidData = nullptr;
        unsigned long n = 0;
        if (XGetWindowProperty(display, windows[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &rest,
                               &pidData) == Success && pidData && n == 1 && format == 32) {
            const qint32 pid = qint32(*reinterpret_cast<const unsigned long*>(pidData));
            XClassHint hint{};
            QString name;
            if (XGetClassHint(display, windows[i], &hint)) {
                name = QString::fromLocal8Bit(hint.res_class);
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
            if (pid > 0 && !owners.contains(pid))
                owners.insert(pid, name);
        }
        if (pidData)
            XFree(pidData);
    }
    XFree(data);
    return owners;
}

} // namespace WindowList
