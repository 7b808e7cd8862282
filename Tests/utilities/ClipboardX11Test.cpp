#include "CleanPreferences.h"
#include "ClipFixtures.h"
#include "ClipboardHistory.h"
#include "Fixture.h"
#include "X11Workspace.h"
#include "XServer.h"

#include <gtest/gtest.h>

// Xlib's macros (None, Bool, Status) must come after the test framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

// A private X server without a window manager, a connection of the test's own
// playing the applications, and the session over a second connection.
struct Session : ::testing::Test {
    XServer server;
    Display* desktop = nullptr;
    Display* ours = nullptr;
    std::unique_ptr<X11Workspace> workspace;

    void SetUp() override
    {
        if (!server.ok())
            GTEST_SKIP() << "no Xvfb here";
        desktop = XOpenDisplay(server.name());
        ours = XOpenDisplay(server.name());
        ASSERT_TRUE(desktop && ours);
        workspace = std::make_unique<X11Workspace>([this] { return ours; });
    }
    void TearDown() override
    {
        workspace.reset();
        if (ours)
            XCloseDisplay(ours);
        if (desktop)
            XCloseDisplay(desktop);
    }
    Window window(const char* instance, const char* windowClass, long pid = 0)
    {
        const Window w = XCreateSimpleWindow(desktop, DefaultRootWindow(desktop), 10, 10, 100, 100, 0, 0, 0);
        XSelectInput(desktop, w, KeyPressMask | KeyReleaseMask);
        XClassHint hint{const_cast<char*>(instance), const_cast<char*>(windowClass)};
        XSetClassHint(desktop, w, &hint);
        if (pid)
            XChangeProperty(desktop, w, XInternAtom(desktop, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&pid), 1);
        XMapWindow(desktop, w);
        XSync(desktop, False);
        return w;
    }
    void focus(Window w)
    {
        XSetInputFocus(desktop, w, RevertToParent, CurrentTime);
        XSync(desktop, False);
    }
    // The keys that reached the window, as "ctrl+v" for V pressed with Control held.
    QStringList keysAt(Window w)
    {
        XSync(ours, False);
        XSync(desktop, False);
        QStringList keys;
        XEvent e;
        while (XCheckWindowEvent(desktop, w, KeyPressMask | KeyReleaseMask, &e)) {
            if (e.type != KeyPress)
                continue;
            const KeySym sym = XLookupKeysym(&e.xkey, 0);
            keys.append(QString::fromLatin1((e.xkey.state & ControlMask) ? "ctrl+" : "")
                        + QString::fromLatin1(XKeysymToString(sym)));
        }
        return keys;
    }
};

} // namespace

TEST_F(Session, APickedEntryIsPastedIntoTheWindowActiveBeforeThePanelOnly)
{
    Fixture fx;
    CleanPreferences prefs;
    Defaults::standard().set(ClipboardHistory::settingKey, true);
    ClipWorld world;
    ClipboardHistory history(world.pasteboard, *workspace, world.hotKeys, fx.inHome("clips"),
                             [&] { return world.now; });
    history.sync();
    world.pasteboard.copy(ClipData::text("hello"));
    history.poll();
    const ClipItem item = history.items().front();

    const Window editor = window("editor", "Editor");
    const Window panel = window("panel", "Panel");
    const Window other = window("other", "Other");
    EXPECT_TRUE(workspace->trusted());

    // The panel opened over the editor and took the keyboard; picking hands it back.
    focus(editor);
    const quint64 remembered = workspace->activeWindow();
    EXPECT_EQ(remembered, editor);
    focus(panel);
    workspace->activate(remembered);
    history.use(item, true, remembered);
    EXPECT_TRUE(waitFor([&] { return keysAt(editor).contains(QStringLiteral("ctrl+v")); }));

    // Another window took the keyboard before the delay ran out: nothing is typed.
    decltype(ClipWorld::later) captured;
    history.setLater([&](int, std::function<void()> work) { captured.emplace_back(0, std::move(work)); });
    focus(panel);
    workspace->activate(remembered);
    history.use(item, true, remembered);
    focus(other);
    ASSERT_EQ(captured.size(), 1u);
    captured.front().second();
    EXPECT_TRUE(keysAt(other).isEmpty());
    EXPECT_TRUE(keysAt(editor).isEmpty());
    EXPECT_EQ(world.pasteboard.string(), QStringLiteral("hello"));
}

TEST_F(Session, TheFrontApplicationIsNamedFromItsDesktopEntry)
{
    Fixture fx;
    const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", "/usr/share");
    Fixture::write(fx.inHome(".local/share/applications/com.bitwarden.desktop.desktop"),
                   "[Desktop Entry]\nName=Bitwarden\nName[zh_CN]=Bitwarden 密码库\nStartupWMClass=Bitwarden\n"
                   "[Desktop Action new]\nName=Wrong\n");
    Fixture::write(fx.inRoot("/usr/share/applications/org.gnome.TextEditor.desktop"),
                   "[Desktop Entry]\nName=Text Editor\nName[zh_CN]=文本编辑器\n");
    const Window vault = window("bitwarden", "Bitwarden");
    const Window editor = window("org.gnome.TextEditor", "org.gnome.TextEditor");
    const Window bare = window("xterm", "XTerm");

    const struct {
        Window window;
        QString identifier;
        QString name;
    } cases[] = {
        {vault, "com.bitwarden.desktop", "Bitwarden 密码库"},
        {editor, "org.gnome.TextEditor", "文本编辑器"},
        {bare, "XTerm", "XTerm"},
    };
    for (const auto& c : cases) {
        focus(c.window);
        const auto app = workspace->frontmostApp();
        ASSERT_TRUE(app) << c.name.toStdString();
        EXPECT_EQ(app->identifier, c.identifier);
        EXPECT_EQ(app->name, c.name);
    }
    focus(vault);
    EXPECT_TRUE(ClipboardHistory::ignoredApp(workspace->frontmostApp()->identifier));
    if (savedDirs.isEmpty())
        qunsetenv("XDG_DATA_DIRS");
    else
        qputenv("XDG_DATA_DIRS", savedDirs);
}

TEST_F(Session, ThePanelWindowIsKeptOnEveryDesktop)
{
    const Window w = XCreateSimpleWindow(desktop, DefaultRootWindow(desktop), 0, 0, 420, 480, 0, 0, 0);
    XSync(desktop, False);
    workspace->keepOnAllDesktops(w);
    workspace->keepOnAllDesktops(w);
    XSync(ours, False);
    const auto longs = [&](const char* name, Atom type) {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<quint32> values;
        if (XGetWindowProperty(desktop, w, XInternAtom(desktop, name, False), 0, 16, False, type, &actual, &format,
                               &count, &after, &data)
                == Success
            && data) {
            // Xlib hands 32-bit items out as longs.
            for (unsigned long i = 0; i < count; ++i)
                values.push_back(quint32(reinterpret_cast<long*>(data)[i]));
            XFree(data);
        }
        return values;
    };
    EXPECT_EQ(longs("_NET_WM_DESKTOP", XA_CARDINAL), std::vector<quint32>{0xFFFFFFFF});
    EXPECT_EQ(longs("_NET_WM_STATE", XA_ATOM),
              std::vector<quint32>{quint32(XInternAtom(desktop, "_NET_WM_STATE_STICKY", False))})
        << "once, however often it is asked";
}
