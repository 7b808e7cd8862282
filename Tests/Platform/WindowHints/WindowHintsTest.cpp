#include "WindowHints.h"
#include "XServer.h"

#include <QList>

#include <gtest/gtest.h>

// Xlib's macros (None, Bool, Status) must come after the test framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

QList<unsigned long> property(Display* d, Window w, const char* name, Atom type)
{
    QList<unsigned long> values;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 64, False, type, &actual, &format, &count, &rest,
                           &data)
            == Success
        && data) {
        for (unsigned long i = 0; i < count; ++i)
            values.append(reinterpret_cast<const unsigned long*>(data)[i] & 0xFFFFFFFFul); // 32-bit items
        XFree(data);
    }
    return values;
}

} // namespace

// Before the window is mapped the hints are its own properties (the states already
// set are kept, and asking twice adds nothing); once mapped, the window manager is
// asked for them.
TEST(WindowHints, StickyOnEveryWorkspace)
{
    XServer server;
    if (!server.ok())
        GTEST_SKIP() << "no Xvfb here";
    Display* d = XOpenDisplay(server.name());
    ASSERT_TRUE(d);
    const Window root = DefaultRootWindow(d);
    const Atom sticky = XInternAtom(d, "_NET_WM_STATE_STICKY", False);
    const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);

    const Window w = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&above), 1);
    WindowHints::stickToAllWorkspaces(d, w);
    WindowHints::stickToAllWorkspaces(d, w);
    EXPECT_EQ(property(d, w, "_NET_WM_STATE", XA_ATOM), (QList<unsigned long>{above, sticky}));
    EXPECT_EQ(property(d, w, "_NET_WM_DESKTOP", XA_CARDINAL), QList<unsigned long>{0xFFFFFFFF});

    const Window mapped = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(d, mapped);
    XSync(d, False);
    Display* wm = XOpenDisplay(server.name());
    XSelectInput(wm, root, SubstructureRedirectMask);
    XSync(wm, False);
    WindowHints::stickToAllWorkspaces(d, mapped);
    QList<Atom> asked;
    while (asked.size() < 2) {
        XEvent e;
        XNextEvent(wm, &e);
        if (e.type != ClientMessage || e.xclient.window != mapped)
            continue;
        asked.append(e.xclient.message_type);
        if (e.xclient.message_type == XInternAtom(wm, "_NET_WM_STATE", False)) {
            EXPECT_EQ(e.xclient.data.l[0], 1); // add
            EXPECT_EQ(Atom(e.xclient.data.l[1]), sticky);
            EXPECT_EQ(e.xclient.data.l[3], 1); // asked by an application
        } else {
            EXPECT_EQ((unsigned long)e.xclient.data.l[0] & 0xFFFFFFFF, 0xFFFFFFFFul);
            EXPECT_EQ(e.xclient.data.l[1], 1); // asked by an application
        }
    }
    EXPECT_EQ(asked, (QList<Atom>{XInternAtom(wm, "_NET_WM_STATE", False), XInternAtom(wm, "_NET_WM_DESKTOP", False)}));
    EXPECT_TRUE(property(d, mapped, "_NET_WM_STATE", XA_ATOM).isEmpty()); // the window manager's to set

    // A compositing manager owns the selection of its screen.
    EXPECT_FALSE(WindowHints::compositing(d));
    XSetSelectionOwner(wm, XInternAtom(wm, "_NET_WM_CM_S0", False), w, CurrentTime);
    XSync(wm, False);
    EXPECT_TRUE(WindowHints::compositing(d));
    EXPECT_FALSE(WindowHints::compositing(nullptr));
    XCloseDisplay(wm);
    XCloseDisplay(d);
}
