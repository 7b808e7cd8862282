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

int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

// A window can go away between the listing and the next request about it; the
// error that follows must not end the program, whose own handler may be Xlib's
// default.
class QuietErrors {
public:
    explicit QuietErrors(Display* d)
        : m_display(d)
        , m_previous(XSetErrorHandler(ignoreError))
    {
    }
    ~QuietErrors()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    Display* m_display;
    XErrorHandler m_previous;
};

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
    const Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", True);
    const Atom wmPid = XInternAtom(d, "_NET_WM_PID", True);
    if (clientList == None)
        return list;
    Atom type;
    int format;
    unsigned long count = 0, rest;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), clientList, 0, 4096, False, XA_WINDOW, &type, &format, &count,
                           &rest, &data) != Success || !data || format != 32) {
        if (data)
            XFree(data);
        return list;
    }
    const auto* windows = reinterpret_cast<const Window*>(data);
    for (unsigned long i = 0; i < count; ++i) {
        qint32 pid = 0;
        unsigned char* pidData = nullptr;
        unsigned long n = 0;
        if (wmPid != None
            && XGetWindowProperty(d, windows[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &rest, &pidData)
                == Success && pidData && n == 1 && format == 32)
            pid = qint32(*reinterpret_cast<const unsigned long*>(pidData));
        if (pidData)
            XFree(pidData);
        list.append({windows[i], pid});
    }
    XFree(data);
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
    QuietErrors quiet(d);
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
    QuietErrors quiet(d);
    const Atom close = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
    int asked = 0;
    for (const auto& [window, owner] : clients(d)) {
        if (owner != pid || pid <= 0)
            continue;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = close;
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2; // a direct user action, as from a pager
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        ++asked;
    }
    XFlush(d);
    return asked;
}

} // namespace WindowList
