#include "X11WindowControl.h"
#include "Fixture.h"
#include "XServer.h"

#include <gtest/gtest.h>

// Xlib's macros (None, Bool, Status) must come after the test framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A desktop on a private X server: the test's own connection plays the window
// manager where a test wants one, and the control under test has a connection of
// its own.
struct Desktop {
    XServer server;
    Display* wm = nullptr;
    Display* own = nullptr;
    Window root = 0;

    bool start()
    {
        if (!server.ok())
            return false;
        wm = XOpenDisplay(server.name());
        own = XOpenDisplay(server.name());
        root = DefaultRootWindow(wm);
        return wm && own;
    }
    ~Desktop()
    {
        if (own)
            XCloseDisplay(own);
        if (wm)
            XCloseDisplay(wm);
    }
    Atom atom(const char* name) const { return XInternAtom(wm, name, False); }
    void setLongs(Window w, const char* name, Atom type, std::vector<long> values)
    {
        XChangeProperty(wm, w, atom(name), type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
        XSync(wm, False);
    }
    Window window(int x, int y, int w, int h, unsigned border = 0)
    {
        const Window win = XCreateSimpleWindow(wm, root, x, y, unsigned(w), unsigned(h), border, 0, 0);
        XMapWindow(wm, win);
        XSync(wm, False);
        return win;
    }
    // Takes over the root window's redirection, as a window manager does, and says
    // so the EWMH way.
    void becomeWindowManager()
    {
        XSelectInput(wm, root, SubstructureRedirectMask | SubstructureNotifyMask);
        const Window check = XCreateSimpleWindow(wm, root, 0, 0, 1, 1, 0, 0, 0);
        setLongs(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {long(check)});
    }
    // The client messages the window manager received, oldest first.
    std::vector<XClientMessageEvent> messages()
    {
        std::vector<XClientMessageEvent> list;
        XSync(wm, False);
        while (XPending(wm) > 0) {
            XEvent e;
            XNextEvent(wm, &e);
            if (e.type == ClientMessage)
                list.push_back(e.xclient);
        }
        return list;
    }
};

} // namespace

TEST(X11WindowControl, TheActiveWindowIsFocusedUnlessItIsTheDesktopOrAPanel)
{
    Desktop d;
    if (!d.start())
        GTEST_SKIP() << "no Xvfb here";
    X11WindowControl control([&d] { return d.own; });
    EXPECT_TRUE(control.trusted());
    EXPECT_FALSE(control.focusedWindow());

    const Window app = d.window(40, 30, 200, 100);
    d.setLongs(d.root, "_NET_ACTIVE_WINDOW", XA_WINDOW, {long(app)});
    // Without a window manager nothing draws a frame, whatever a property says.
    d.setLongs(app, "_NET_FRAME_EXTENTS", XA_CARDINAL, {2, 2, 20, 2});
    const auto focused = control.focusedWindow();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->handle, app);
    EXPECT_EQ(focused->frame, QRectF(40, 30, 200, 100));

    d.setLongs(app, "_NET_WM_WINDOW_TYPE", XA_ATOM, {long(d.atom("_NET_WM_WINDOW_TYPE_DESKTOP"))});
    EXPECT_FALSE(control.focusedWindow());
    // A window that has gone is no window.
    XDestroyWindow(d.wm, app);
    XSync(d.wm, False);
    EXPECT_FALSE(control.focusedWindow());
    EXPECT_FALSE(X11WindowControl([] { return nullptr; }).trusted());
}

TEST(X11WindowControl, WithoutAWindowManagerABorderedWindowIsPlacedBorderAndAll)
{
    Desktop d;
    if (!d.start())
        GTEST_SKIP() << "no Xvfb here";
    const Window app = d.window(40, 30, 200, 100, 3);
    d.setLongs(d.root, "_NET_ACTIVE_WINDOW", XA_WINDOW, {long(app)});
    X11WindowControl control([&d] { return d.own; });
    const auto focused = control.focusedWindow();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->frame, QRectF(40, 30, 206, 106));

    control.setSize(*focused, {320, 240});
    control.setPosition(*focused, {0, 25});
    XWindowAttributes a{};
    XGetWindowAttributes(d.wm, app, &a);
    EXPECT_EQ(QRect(a.x, a.y, a.width, a.height), QRect(0, 25, 314, 234));
    EXPECT_EQ(control.focusedWindow()->frame, QRectF(0, 25, 320, 240));
}

TEST(X11WindowControl, AWindowManagerIsAskedWithItsFrameAndTakesOffMaximisingFirst)
{
    Desktop d;
    if (!d.start())
        GTEST_SKIP() << "no Xvfb here";
    d.becomeWindowManager();
    const Window app = d.window(40, 30, 200, 100);
    d.setLongs(d.root, "_NET_ACTIVE_WINDOW", XA_WINDOW, {long(app)});
    d.setLongs(app, "_NET_FRAME_EXTENTS", XA_CARDINAL, {2, 4, 20, 6});
    d.setLongs(app, "_NET_WM_STATE", XA_ATOM,
               {long(d.atom("_NET_WM_STATE_MAXIMIZED_VERT")), long(d.atom("_NET_WM_STATE_MAXIMIZED_HORZ"))});
    d.messages();

    X11WindowControl control([&d] { return d.own; });
    const auto focused = control.focusedWindow();
    ASSERT_TRUE(focused);
    // Requests are redirected to the window manager, so the window has not moved.
    EXPECT_EQ(focused->frame, QRectF(38, 10, 206, 126));
    control.setSize(*focused, {320, 240});
    control.setPosition(*focused, {0, 25.5});
    const auto m = d.messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].message_type, d.atom("_NET_WM_STATE"));
    EXPECT_EQ(m[0].data.l[0], 0); // remove
    EXPECT_EQ(m[1].message_type, d.atom("_NET_MOVERESIZE_WINDOW"));
    EXPECT_EQ(m[1].window, app);
    // North-west gravity, width and height given, from a tool; the size is the
    // application's own area inside the frame.
    EXPECT_EQ(m[1].data.l[0], 1 | 1 << 10 | 1 << 11 | 2 << 12);
    EXPECT_EQ(m[1].data.l[3], 320 - 2 - 4);
    EXPECT_EQ(m[1].data.l[4], 240 - 20 - 6);
    EXPECT_EQ(m[3].data.l[0], 1 | 1 << 8 | 1 << 9 | 2 << 12);
    EXPECT_EQ(m[3].data.l[1], 0);
    EXPECT_EQ(m[3].data.l[2], 26);
}
