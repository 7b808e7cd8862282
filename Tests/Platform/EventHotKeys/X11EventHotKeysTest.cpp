#include "X11EventHotKeys.h"
#include "Fixture.h"
#include "X11Connection.h"
#include "XServer.h"

#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include <memory>

#include <gtest/gtest.h>

// Xlib's macros (None, Bool, Status) must come after the test framework's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using EventHotKeys::HotKeyID;

// Another client of the server: the user's keyboard, or a program that holds keys.
struct Client {
    Display* display;
    explicit Client(const char* name)
        : display(XOpenDisplay(name))
    {
    }
    ~Client()
    {
        if (display)
            XCloseDisplay(display);
    }
    unsigned code(KeySym symbol) const { return XKeysymToKeycode(display, symbol); }
    void key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(display, code(symbol), down, CurrentTime);
        XSync(display, False);
    }
    // Presses the keys in order and lets them go in reverse.
    void chord(std::initializer_list<KeySym> keys)
    {
        for (KeySym k : keys)
            key(k, true);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            key(*it, false);
    }
};

constexpr quint32 signature = 0x5155454C;

// Claims a display number the way an X server does, with a lock file naming a
// living process, and takes the server's abstract socket name without listening on
// it. A new server binds its sockets before it looks at the lock file, so without the
// name one could answer a connection for a moment before it gives up the number;
// with it the server passes the number by, and a client is refused at once.
class DisplayHold {
public:
    explicit DisplayHold(const QByteArray& display)
        : m_path("/tmp/.X" + display.mid(1) + "-lock")
    {
        const int fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0444);
        if (fd < 0)
            return;
        const QByteArray pid = QByteArray::number(::getpid()).rightJustified(10, ' ') + '\n';
        const bool locked = ::write(fd, pid.constData(), size_t(pid.size())) == pid.size();
        ::close(fd);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = "/tmp/.X11-unix/X" + display.mid(1);
        std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_held = locked && m_socket >= 0
            && ::bind(m_socket, reinterpret_cast<const sockaddr*>(&address),
                      socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size())))
                == 0;
        if (!m_held)
            ::unlink(m_path.constData());
    }
    ~DisplayHold()
    {
        if (m_socket >= 0)
            ::close(m_socket);
        if (m_held)
            ::unlink(m_path.constData());
    }
    bool held() const { return m_held; }

private:
    QByteArray m_path;
    int m_socket = -1;
    bool m_held = false;
};

} // namespace

TEST(X11EventHotKeys, ACombinationFiresOncePerPressWhateverTheLocks)
{
    XServer server;
    if (!server.ok())
        GTEST_SKIP() << "no Xvfb here";
    X11EventHotKeys keys(server.name());
    QList<quint32> fired;
    keys.installHandler([&](HotKeyID id) {
        EXPECT_EQ(id.signature, signature);
        fired.append(id.id);
    });
    const auto ref = keys.registerHotKey(9, EventHotKeys::command | EventHotKeys::shift, {signature, 7});
    ASSERT_TRUE(ref);

    Client user(server.name());
    user.chord({XK_Super_L, XK_Shift_L, XK_v});
    ASSERT_TRUE(waitFor([&] { return fired.size() == 1; }));

    // A key held past the repeat delay repeats; the hot key fires once all the same.
    user.key(XK_Super_L, true);
    user.key(XK_Shift_L, true);
    user.key(XK_v, true);
    QTest::qWait(1000);
    user.key(XK_v, false);
    user.key(XK_Shift_L, false);
    user.key(XK_Super_L, false);
    ASSERT_TRUE(waitFor([&] { return fired.size() == 2; }));

    // Two quick presses are two presses, even when the second shares the
    // millisecond of the release before it.
    user.chord({XK_Super_L, XK_Shift_L, XK_v});
    user.chord({XK_Super_L, XK_Shift_L, XK_v});
    ASSERT_TRUE(waitFor([&] { return fired.size() == 4; }));

    // With CapsLock on, the same combination still fires.
    user.chord({XK_Caps_Lock});
    user.chord({XK_Super_L, XK_Shift_L, XK_v});
    ASSERT_TRUE(waitFor([&] { return fired.size() == 5; }));
    user.chord({XK_Caps_Lock});

    // Other modifiers are another combination.
    user.chord({XK_Super_L, XK_v});
    keys.unregisterHotKey(*ref);
    user.chord({XK_Super_L, XK_Shift_L, XK_v});
    // The server hands key presses over in order: once a hot key pressed after
    // these has fired, they have all been heard.
    ASSERT_TRUE(keys.registerHotKey(8, EventHotKeys::command | EventHotKeys::shift, {signature, 8}));
    user.chord({XK_Super_L, XK_Shift_L, XK_c});
    ASSERT_TRUE(waitFor([&] { return fired.contains(8); }));
    EXPECT_EQ(fired, (QList<quint32>{7, 7, 7, 7, 7, 8}));
}

TEST(X11EventHotKeys, ACombinationAnotherClientHoldsIsRefusedAndNothingOfItIsKept)
{
    XServer server;
    if (!server.ok())
        GTEST_SKIP() << "no Xvfb here";
    Client other(server.name());
    const Window root = DefaultRootWindow(other.display);
    XGrabKey(other.display, int(other.code(XK_Left)), ControlMask | Mod1Mask, root, False, GrabModeAsync,
             GrabModeAsync);
    XSync(other.display, False);

    X11EventHotKeys keys(server.name());
    keys.installHandler([](HotKeyID) {});
    const quint32 snapMask = EventHotKeys::control | EventHotKeys::option;
    EXPECT_FALSE(keys.registerHotKey(123, snapMask, {signature, 1}));
    EXPECT_TRUE(keys.registerHotKey(124, snapMask, {signature, 2}));

    // The lock variants this program got before the refusal were let go: the other
    // client can take them.
    other.key(XK_Num_Lock, false);
    X11Connection::ErrorTrap trap(other.display);
    XGrabKey(other.display, int(other.code(XK_Left)), ControlMask | Mod1Mask | LockMask, root, False, GrabModeAsync,
             GrabModeAsync);
    EXPECT_FALSE(trap.failed());
}

TEST(X11EventHotKeys, UnknownKeysModifiersAndSecondRegistrationsAreRefused)
{
    XServer server;
    if (!server.ok())
        GTEST_SKIP() << "no Xvfb here";
    X11EventHotKeys keys(server.name());
    EXPECT_FALSE(keys.registerHotKey(0, EventHotKeys::command, {signature, 1})); // A: not in the table
    EXPECT_FALSE(keys.registerHotKey(9, 0x80, {signature, 2}));                  // no such modifier
    EXPECT_TRUE(keys.registerHotKey(118, 0, {signature, 3}));                    // F4 alone
    EXPECT_FALSE(keys.registerHotKey(118, 0, {signature, 4}));                   // already registered
}

TEST(X11EventHotKeys, AServerThatGoesAwayEndsItsHotKeysNotTheProgram)
{
    auto server = std::make_unique<XServer>();
    if (!server->ok())
        GTEST_SKIP() << "no Xvfb here";
    const quint32 snapMask = EventHotKeys::control | EventHotKeys::option;
    // One registry reads the end of its connection while the program waits, the
    // other meets it in the middle of a registration.
    X11EventHotKeys waiting(server->name()), busy(server->name());
    const auto ref = waiting.registerHotKey(123, snapMask, {signature, 1});
    ASSERT_TRUE(ref);
    ASSERT_TRUE(busy.registerHotKey(123, 0, {signature, 2}));
    const QByteArray display = server->name();
    server.reset();
    // Other tests start servers at the lowest free display number; one that took
    // this number would answer the registries' next connection.
    DisplayHold hold(display);
    if (!hold.held())
        GTEST_SKIP() << "another server took " << display.constData() << " at once";

    EXPECT_FALSE(busy.registerHotKey(124, 0, {signature, 3}));
    QTest::qWait(100);
    EXPECT_FALSE(waiting.registerHotKey(124, snapMask, {signature, 4}));
    waiting.unregisterHotKey(*ref);
}

TEST(X11EventHotKeys, ARegistryEndedAfterItsServerWentAwayUnnoticedEndsQuietly)
{
    auto server = std::make_unique<XServer>();
    if (!server->ok())
        GTEST_SKIP() << "no Xvfb here";
    {
        X11EventHotKeys keys(server->name());
        const auto ref = keys.registerHotKey(123, EventHotKeys::control, {signature, 1});
        ASSERT_TRUE(ref);
        server.reset();
        // Nothing has read the connection since: closing it meets the lost server,
        // which must not end the program.
    }
    SUCCEED();
}

TEST(X11EventHotKeys, WithoutAnXServerEveryCombinationIsRefused)
{
    const QByteArray saved = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    X11EventHotKeys keys;
    EXPECT_TRUE(keys.installHandler([](HotKeyID) {}));
    EXPECT_FALSE(keys.registerHotKey(9, EventHotKeys::command | EventHotKeys::shift, {signature, 1}));
    if (!saved.isNull())
        qputenv("DISPLAY", saved);
}
