#include "WindowList.h"
#include "Fixture.h"
#include "XServer.h"

#include <gtest/gtest.h>

// Xlib's macros (None, Bool, Status) must come after the test framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Window client(Display* d, long pid, const char* cls)
{
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    if (cls) {
        XClassHint hint{const_cast<char*>("app"), const_cast<char*>(cls)};
        XSetClassHint(d, w, &hint);
    }
    return w;
}

} // namespace

// Closing an application's windows asks the window manager once per window it
// lists for that process, as a pager does; no X server is -1; a window that is
// gone by the time it is asked about ends nothing.
TEST(WindowList, ClosingAsksTheWindowManagerForEachWindowOfTheProcess)
{
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    EXPECT_EQ(WindowList::closeWindowsOf(4242), -1);
    EXPECT_TRUE(WindowList::owners().isEmpty());

    XServer server;
    if (!server.ok())
        GTEST_SKIP() << "no Xvfb here";
    qputenv("DISPLAY", server.name());
    // The test stands in for the window manager: it lists the windows and takes the
    // requests sent to the root window.
    Display* wm = XOpenDisplay(server.name());
    ASSERT_TRUE(wm);
    const Window root = DefaultRootWindow(wm);
    XSelectInput(wm, root, SubstructureRedirectMask);
    const Window first = client(wm, 4242, "Editor");
    const Window other = client(wm, 99, nullptr);
    const Window second = client(wm, 4242, "Editor");
    const Window gone = client(wm, 7, "Gone");
    const Window list[] = {first, other, second, gone};
    XChangeProperty(wm, root, XInternAtom(wm, "_NET_CLIENT_LIST", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list), 4);
    XDestroyWindow(wm, gone); // still listed, no longer there
    XSync(wm, False);

    const QHash<qint32, QString> owners = WindowList::owners();
    EXPECT_EQ(owners.value(4242), "Editor");
    EXPECT_TRUE(owners.contains(99));
    EXPECT_FALSE(owners.contains(7));

    EXPECT_EQ(WindowList::closeWindowsOf(4242), 2);
    EXPECT_EQ(WindowList::closeWindowsOf(5), 0);
    const Atom close = XInternAtom(wm, "_NET_CLOSE_WINDOW", False);
    QList<Window> asked;
    while (asked.size() < 2) {
        XEvent e;
        XNextEvent(wm, &e);
        if (e.type == ClientMessage && e.xclient.message_type == close) {
            asked.append(e.xclient.window);
            EXPECT_EQ(e.xclient.data.l[1], 2); // as a pager asks
        }
    }
    EXPECT_EQ(asked, (QList<Window>{first, second}));
    XCloseDisplay(wm);
    qputenv("DISPLAY", display);
}
