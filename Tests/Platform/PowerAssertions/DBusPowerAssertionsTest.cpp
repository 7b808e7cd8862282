#include "DBusPowerAssertions.h"
#include "Fixture.h"
#include "PrivateBus.h"

#include <QDBusUnixFileDescriptor>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// The session's screen saver: hands out cookies and takes them back.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        calls.append(QStringLiteral("Inhibit %1 %2").arg(application, reason));
        return 4242;
    }
    void UnInhibit(uint cookie) { calls.append(QStringLiteral("UnInhibit %1").arg(cookie)); }
};

// logind's manager: an inhibitor lock is the write end of a pipe whose read end the
// test watches, so it sees when the last copy of the lock is closed.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList calls;
    int watched = -1;

    ~FakeLogind() override
    {
        if (watched >= 0)
            ::close(watched);
    }
    // True once every copy of the lock is closed.
    bool released() const
    {
        pollfd p{watched, POLLIN, 0};
        char c;
        return ::poll(&p, 1, 0) == 1 && ::read(watched, &c, 1) == 0;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
    {
        calls.append(QStringList{what, who, why, mode}.join(u' '));
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {};
        watched = fds[0];
        QDBusUnixFileDescriptor lock(fds[1]); // keeps a copy of its own
        ::close(fds[1]);
        return lock;
    }
};

namespace {

struct Desktop {
    PrivateBus bus;
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    QDBusConnection services = bus.connect(QStringLiteral("services"));
    FakeScreenSaver screenSaver;
    FakeLogind logind;

    bool offer()
    {
        return services.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))
            && services.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                       QDBusConnection::ExportAllSlots)
            && services.registerService(QStringLiteral("org.freedesktop.login1"))
            && services.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind,
                                       QDBusConnection::ExportAllSlots);
    }
};

using Answer = std::optional<std::optional<quint32>>;

// Asks for an assertion and waits for the answer: the id, or nothing when refused.
std::optional<quint32> create(DBusPowerAssertions& assertions, PowerAssertions::Type type)
{
    Answer answer;
    assertions.create(type, "Quelda Toolkit", "防休眠", [&](std::optional<quint32> id) { answer = id; });
    EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
    return answer.value_or(std::nullopt);
}

} // namespace

TEST(DBusPowerAssertions, KeepingTheDisplayOnIsAScreenSaverInhibitionHandedBackByCookie)
{
    Desktop d;
    if (!d.bus.ok())
        GTEST_SKIP() << "no dbus-daemon here";
    DBusPowerAssertions assertions(d.app, d.app);
    EXPECT_FALSE(assertions.available(PowerAssertions::Type::preventUserIdleDisplaySleep));
    ASSERT_TRUE(d.offer());
    EXPECT_TRUE(assertions.available(PowerAssertions::Type::preventUserIdleDisplaySleep));
    EXPECT_TRUE(assertions.available(PowerAssertions::Type::preventUserIdleSystemSleep));
    const auto id = create(assertions, PowerAssertions::Type::preventUserIdleDisplaySleep);
    ASSERT_TRUE(id);
    EXPECT_EQ(d.screenSaver.calls, QStringList{"Inhibit Quelda Toolkit 防休眠"});

    assertions.release(*id);
    EXPECT_TRUE(waitFor([&] { return d.screenSaver.calls.size() == 2; }));
    EXPECT_EQ(d.screenSaver.calls.last(), "UnInhibit 4242");
    // A second release of the same id hands nothing back: the next call the service
    // hears is the next inhibition.
    assertions.release(*id);
    const auto again = create(assertions, PowerAssertions::Type::preventUserIdleDisplaySleep);
    ASSERT_TRUE(again);
    ASSERT_TRUE(waitFor([&] { return d.screenSaver.calls.size() >= 3; }));
    EXPECT_EQ(d.screenSaver.calls.mid(2), QStringList{"Inhibit Quelda Toolkit 防休眠"});
    assertions.release(*again);
    EXPECT_TRUE(waitFor([&] { return d.screenSaver.calls.size() == 4; }));
}

TEST(DBusPowerAssertions, KeepingOnlyTheSystemAwakeIsAnIdleLockClosedOnRelease)
{
    Desktop d;
    if (!d.bus.ok())
        GTEST_SKIP() << "no dbus-daemon here";
    ASSERT_TRUE(d.offer());
    DBusPowerAssertions assertions(d.app, d.app);
    const auto id = create(assertions, PowerAssertions::Type::preventUserIdleSystemSleep);
    ASSERT_TRUE(id);
    EXPECT_EQ(d.logind.calls, QStringList{"idle Quelda Toolkit 防休眠 block"});
    EXPECT_FALSE(d.logind.released());
    assertions.release(*id);
    // The bus and the reply may hold their copies a moment longer.
    EXPECT_TRUE(waitFor([&] { return d.logind.released(); }));
}

TEST(DBusPowerAssertions, WithoutTheServicesEveryAssertionIsRefused)
{
    PrivateBus bus;
    if (!bus.ok())
        GTEST_SKIP() << "no dbus-daemon here";
    DBusPowerAssertions assertions(bus.connect(QStringLiteral("app")),
                                   QDBusConnection(QStringLiteral("not connected")));
    EXPECT_FALSE(create(assertions, PowerAssertions::Type::preventUserIdleDisplaySleep));
    EXPECT_FALSE(create(assertions, PowerAssertions::Type::preventUserIdleSystemSleep));
    // Which the controls learn before anyone presses them.
    EXPECT_FALSE(assertions.available(PowerAssertions::Type::preventUserIdleDisplaySleep));
    EXPECT_FALSE(assertions.available(PowerAssertions::Type::preventUserIdleSystemSleep));
}

#include "DBusPowerAssertionsTest.moc"
