#include "CleanPreferences.h"
#include "ClipFixtures.h"
#include "ClipboardHistory.h"
#include "Fixture.h"
#include "X11ClipboardReader.h"
#include "X11Workspace.h"
#include "XClipboardOwner.h"
#include "XServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTimer>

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

// The X server's clipboard as the history reads it on X11: Qt's part, hearing of a
// new owner, is the test's; the contents are read through the reader.
class XServerPasteboard final : public Pasteboard {
public:
    XServerPasteboard(const char* display, X11ClipboardReader::Later later)
        : m_reader(display, std::move(later))
    {
    }
    void ownerChanged() { noteChange(); }
    void read(const Request& request, Done done) override { m_reader.read(request, std::move(done)); }

protected:
    const QMimeData* contents() const override { return nullptr; }
    void setContents(QMimeData* data) override
    {
        delete data;
        noteChange();
    }

private:
    X11ClipboardReader m_reader;
};

// The history over that clipboard, with another application owning it.
struct XCopies : ::testing::Test {
    XServer server;
    Fixture fx;
    CleanPreferences prefs;
    ClipWorld world;
    std::vector<std::function<void()>> timers;
    std::unique_ptr<XClipboardOwner> owner;
    std::unique_ptr<XServerPasteboard> pasteboard;
    std::unique_ptr<ClipboardHistory> history;

    void SetUp() override
    {
        if (!server.ok())
            GTEST_SKIP() << "no Xvfb here";
        Defaults::standard().set(ClipboardHistory::settingKey, true);
        owner = std::make_unique<XClipboardOwner>(server.name());
        ASSERT_TRUE(owner->ok());
        pasteboard = std::make_unique<XServerPasteboard>(
            server.name(), [this](int, std::function<void()> work) { timers.push_back(std::move(work)); });
        history = std::make_unique<ClipboardHistory>(*pasteboard, world.workspace, world.hotKeys, fx.inHome("clips"),
                                                     [this] { return world.now; });
        history->sync();
    }
    void TearDown() override
    {
        history.reset();
        pasteboard.reset();
        settle();
    }
    // Another application copies, and the next tick notices.
    void copy(const QByteArrayList& targets)
    {
        owner->own(targets);
        pasteboard->ownerChanged();
        history->poll();
    }
    // Sends `value` in chunks of at most `size` bytes, each once the reader took the last.
    void sendInChunks(const XClipboardOwner::Request& request, const QByteArray& type, const QByteArray& value,
                      qsizetype size)
    {
        owner->announce(request, ulong(value.size()));
        for (qsizetype at = 0; at < value.size(); at += size) {
            ASSERT_TRUE(owner->readerTookLast(request));
            EXPECT_TRUE(history->items().isEmpty() || history->items().front().kind == ClipItem::Kind::image);
            owner->chunk(request, type, value.mid(at, size));
        }
        ASSERT_TRUE(owner->readerTookLast(request));
        owner->chunk(request, type, {});
    }
    void runTimers()
    {
        auto due = std::move(timers);
        timers.clear();
        for (auto& work : due)
            work();
    }
};

} // namespace

// The tick only asks: the main thread goes on while the owner sends a picture and
// then a list of files in chunks, and each is recorded once its last chunk came.
TEST_F(XCopies, CopiesSentInChunksAreRecordedWhileTheMainThreadGoesOn)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(ClipData::tinyImage().save(&buffer, "PNG"));

    copy({"image/png"});
    bool ran = false;
    QObject context;
    QTimer::singleShot(0, &context, [&ran] { ran = true; });
    ASSERT_TRUE(waitFor([&] { return ran; }));
    EXPECT_TRUE(history->items().isEmpty());
    owner->answerTargets(owner->expect("TARGETS"));
    sendInChunks(owner->expect("image/png"), "image/png", png, 20);
    ASSERT_TRUE(waitFor([&] { return history->items().size() == 1; }));
    ASSERT_EQ(history->items()[0].kind, ClipItem::Kind::image);
    EXPECT_EQ(QImage(history->imagePath(history->items()[0])).convertToFormat(QImage::Format_ARGB32),
              ClipData::tinyImage());

    copy({"text/uri-list"});
    owner->answerTargets(owner->expect("TARGETS"));
    sendInChunks(owner->expect("text/uri-list"), "text/uri-list", "file:///data/a%20b.txt\r\nfile:///data/c\r\n", 10);
    ASSERT_TRUE(waitFor([&] { return history->items().size() == 2; }));
    EXPECT_EQ(history->items()[0].kind, ClipItem::Kind::files);
    EXPECT_EQ(history->items()[0].paths(), QStringList({"/data/a b.txt", "/data/c"}));
}

// A picture announced larger than the history could keep is refused before any of
// it travels, and the copy after it is recorded as usual.
TEST_F(XCopies, APictureTooLargeToKeepIsRefusedUnsent)
{
    copy({"image/png"});
    owner->answerTargets(owner->expect("TARGETS"));
    const XClipboardOwner::Request picture = owner->expect("image/png");
    owner->announce(picture, 54u << 20);
    EXPECT_FALSE(owner->readerTookLast(picture));
    settle();
    EXPECT_TRUE(history->items().isEmpty());

    copy({"UTF8_STRING"});
    owner->answerTargets(owner->expect("TARGETS"));
    owner->answer(owner->expect("UTF8_STRING"), "UTF8_STRING", "after");
    ASSERT_TRUE(waitFor([&] { return history->items().size() == 1; }));
    EXPECT_EQ(history->items()[0].text, QStringLiteral("after"));
}

// An owner that never answers is left when the time limit runs out on the test's
// timer; nothing is recorded for it and nothing waits behind it.
TEST_F(XCopies, AnOwnerThatNeverAnswersHoldsNothingBack)
{
    copy({"UTF8_STRING"});
    const XClipboardOwner::Request silent = owner->expect("TARGETS");
    QCoreApplication::processEvents();
    EXPECT_EQ(timers.size(), 1u) << "the read still waits";
    runTimers();
    runTimers();
    EXPECT_TRUE(owner->readerWindowGone(silent));
    settle();
    EXPECT_TRUE(history->items().isEmpty());

    copy({"UTF8_STRING"});
    owner->answerTargets(owner->expect("TARGETS"));
    owner->answer(owner->expect("UTF8_STRING"), "UTF8_STRING", "next");
    ASSERT_TRUE(waitFor([&] { return history->items().size() == 1; }));
    EXPECT_EQ(history->items()[0].text, QStringLiteral("next"));
}

// A password manager's copy is never asked for, let alone recorded; a text past
// what an entry keeps travels only that far and is marked cut.
TEST_F(XCopies, APasswordNeverTravelsAndALongTextIsCut)
{
    copy({"x-kde-passwordManagerHint", "UTF8_STRING"});
    owner->answerTargets(owner->expect("TARGETS"));
    owner->answer(owner->expect("x-kde-passwordManagerHint"), "UTF8_STRING", "secret");
    settle();
    EXPECT_EQ(owner->waiting(), 0);
    EXPECT_TRUE(history->items().isEmpty());

    copy({"UTF8_STRING", "image/png"});
    owner->answerTargets(owner->expect("TARGETS"));
    owner->answer(owner->expect("UTF8_STRING"), "UTF8_STRING", QByteArray(ClipItem::maxTextBytes + 100, 'a'));
    ASSERT_TRUE(waitFor([&] { return history->items().size() == 1; }));
    EXPECT_TRUE(history->items()[0].cut);
    EXPECT_EQ(history->items()[0].text, QString(ClipItem::maxTextBytes, u'a'));
    EXPECT_EQ(owner->waiting(), 0);
}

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
