#include "Fixture.h"
#include "HotKeys.h"
#include "WindowSnap.h"
#include "X11EventHotKeys.h"
#include "X11WindowControl.h"
#include "XServer.h"

#include <gtest/gtest.h>

// Xlib's macros (None, Bool, Status) must come after the test framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

QRect geometry(Display* display, Window window)
{
    XWindowAttributes a{};
    XGetWindowAttributes(display, window, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

} // namespace

// The whole road on a real X server without a window manager: the snapping keys
// are grabbed, Control+Option+Left typed on the keyboard fires, and the window the
// desktop calls active takes the left half of the screen.
TEST(WindowSnapX11, TheLeftKeyPutsTheActiveWindowIntoTheLeftHalf)
{
    XServer server;
    if (!server.ok())
        GTEST_SKIP() << "no Xvfb here";
    Fixture fx;
    Display* desktop = XOpenDisplay(server.name());
    ASSERT_TRUE(desktop);
    const Window root = DefaultRootWindow(desktop);
    const Window window = XCreateSimpleWindow(desktop, root, 100, 100, 200, 150, 0, 0, 0);
    XMapWindow(desktop, window);
    XChangeProperty(desktop, root, XInternAtom(desktop, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&window), 1);
    XSync(desktop, False);

    {
        X11EventHotKeys system(server.name());
        HotKeys keys(system);
        X11WindowControl windows([desktop] { return desktop; });
        const int width = DisplayWidth(desktop, DefaultScreen(desktop));
        const int height = DisplayHeight(desktop, DefaultScreen(desktop));
        WindowSnap snap(keys, windows, [=] {
            return QList<WindowSnap::Screen>{{QRectF(0, 0, width, height), QRectF(0, 0, width, height)}};
        });
        EXPECT_TRUE(windows.trusted());
        snap.sync();
        ASSERT_EQ(snap.refs().size(), 10u);

        Display* keyboard = XOpenDisplay(server.name());
        for (KeySym k : {XK_Control_L, XK_Alt_L, XK_Left})
            XTestFakeKeyEvent(keyboard, XKeysymToKeycode(keyboard, k), True, CurrentTime);
        for (KeySym k : {XK_Left, XK_Alt_L, XK_Control_L})
            XTestFakeKeyEvent(keyboard, XKeysymToKeycode(keyboard, k), False, CurrentTime);
        XSync(keyboard, False);
        XCloseDisplay(keyboard);

        const QRect leftHalf(0, 0, width / 2, height);
        EXPECT_TRUE(waitFor([&] { return geometry(desktop, window) == leftHalf; }));
        EXPECT_EQ(geometry(desktop, window), leftHalf);
    }
    XCloseDisplay(desktop);
}
