#include "WindowActivation.h"
#include "Fixture.h"
#include "XServer.h"

#include <QDeadlineTimer>

// GoogleTest first: Xlib's macros (None, Bool, Status) would break its templates.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

namespace {

// The next event of the given type on the connection; false only if it never comes.
bool nextEvent(Display* display, int type, XEvent* event)
{
    const QDeadlineTimer deadline(patienceMs);
    while (!deadline.hasExpired()) {
        XSync(display, False);
        if (XCheckTypedEvent(display, type, event))
            return true;
        usleep(5000);
    }
    return false;
}

struct Connections {
    explicit Connections(const char* name)
        : wm(XOpenDisplay(name))
        , app(XOpenDisplay(name))
    {
    }
    ~Connections()
    {
        if (app)
            XCloseDisplay(app);
        if (wm)
            XCloseDisplay(wm);
    }
    Display* wm;
    Display* app;
};

} // namespace

TEST(WindowActivation, AsksTheWindowManagerAsATaskbarWouldElseFocusesDirectly)
{
    XServer server;
    if (!server.ok())
        GTEST_SKIP() << "no Xvfb here";
    Connections x(server.name());
    ASSERT_TRUE(x.wm && x.app);
    const Window root = DefaultRootWindow(x.wm);
    const Window window = XCreateSimpleWindow(x.app, DefaultRootWindow(x.app), 0, 0, 100, 100, 0, 0, 0);
    XSelectInput(x.app, window, StructureNotifyMask);
    XMapWindow(x.app, window);
    XEvent event;
    ASSERT_TRUE(nextEvent(x.app, MapNotify, &event));

    // A window manager that announces _NET_ACTIVE_WINDOW and listens on the root.
    const Atom active = XInternAtom(x.wm, "_NET_ACTIVE_WINDOW", False);
    const Atom supported = XInternAtom(x.wm, "_NET_SUPPORTED", False);
    XChangeProperty(x.wm, root, supported, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&active), 1);
    XSelectInput(x.wm, root, SubstructureNotifyMask);
    XSync(x.wm, False);

    EXPECT_EQ(WindowActivation::activate(x.app, window), WindowActivation::Way::windowManager);
    ASSERT_TRUE(nextEvent(x.wm, ClientMessage, &event));
    EXPECT_EQ(event.xclient.message_type, active);
    EXPECT_EQ(event.xclient.window, window);
    EXPECT_EQ(event.xclient.data.l[0], 2); // a user's request, not an application's
    // The window manager decides; nobody else moved the focus.
    Window focus = None;
    int revert = 0;
    XGetInputFocus(x.app, &focus, &revert);
    EXPECT_NE(focus, window);

    // Without that window manager the window takes the focus itself.
    XDeleteProperty(x.wm, root, supported);
    XSync(x.wm, False);
    EXPECT_EQ(WindowActivation::activate(x.app, window), WindowActivation::Way::direct);
    XGetInputFocus(x.app, &focus, &revert);
    EXPECT_EQ(focus, window);

    EXPECT_EQ(WindowActivation::activate(nullptr, window), WindowActivation::Way::none);
}
