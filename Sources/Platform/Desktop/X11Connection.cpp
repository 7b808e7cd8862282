#include "X11Connection.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace X11Connection {

namespace {

int errors = 0;

int countError(Display*, XErrorEvent*)
{
    ++errors;
    return 0;
}

} // namespace

Display* display()
{
    static Display* connection = nullptr;
    static QElapsedTimer lastFailure;
    if (connection)
        return connection;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    if (lastFailure.isValid() && lastFailure.elapsed() < 60000)
        return nullptr;
    connection = XOpenDisplay(nullptr);
    if (!connection)
        lastFailure.start();
    return connection;
}

ErrorTrap::ErrorTrap(Display* display)
    : m_display(display)
{
    errors = 0;
    m_previous = reinterpret_cast<int (*)(Display*, void*)>(XSetErrorHandler(countError));
}

bool ErrorTrap::failed()
{
    XSync(m_display, False);
    return errors > 0;
}

ErrorTrap::~ErrorTrap()
{
    XSync(m_display, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_previous));
}

std::vector<long> property(Display* display, unsigned long window, const char* name, unsigned long type, long limit)
{
    std::vector<long> items;
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return items;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, atom, 0, limit, False, type, &actual, &format, &count, &after, &data)
            == Success
        && actual == type && format == 32 && data) {
        // Xlib hands 32-bit items out as longs.
        const auto* values = reinterpret_cast<const long*>(data);
        items.assign(values, values + std::min<unsigned long>(count, static_cast<unsigned long>(limit)));
    }
    if (data)
        XFree(data);
    return items;
}

bool ewmhWindowManager(Display* display)
{
    return !property(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

bool sendClientMessage(Display* display, unsigned long window, const char* name, const std::array<long, 5>& data)
{
    ErrorTrap trap(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, name, False);
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return !trap.failed();
}

} // namespace X11Connection
