#include "SingleInstance.h"
#include "EnvScope.h"
#include "Fixture.h"
#include "PathBytes.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString privateDir(const QTemporaryDir& base, const QString& name, mode_t mode)
{
    const QString dir = base.path() + u'/' + name;
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(dir).constData(), mode);
    return dir;
}

// A listening socket at `path` held by a child running as "nobody": what another
// account planted there. Reports how many bytes reached it by the time the test asks.
class ForeignListener {
public:
    explicit ForeignListener(const QString& path)
    {
        uid_t uid = 0;
        gid_t gid = 0;
        int ready[2], result[2], done[2];
        if (getuid() != 0 || !nobodyIds(&uid, &gid) || pipe(ready) != 0 || pipe(result) != 0
            || pipe2(done, O_CLOEXEC) != 0)
            return;
        const QByteArray where = QFile::encodeName(path);
        m_pid = fork();
        if (m_pid == 0) {
            ::close(done[1]);
            if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0)
                _exit(1);
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, where.constData(), sizeof address.sun_path - 1);
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
                _exit(1);
            ::chmod(where.constData(), 0777);
            (void)!::write(ready[1], "r", 1);
            // Once the test is done with the socket, whatever a client sent is queued
            // on the connections waiting to be accepted: count it without waiting.
            char c = 0;
            while (::read(done[0], &c, 1) > 0) {}
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            int received = 0;
            for (int client; (client = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK)) >= 0; ::close(client)) {
                char buffer[4096];
                for (ssize_t n; (n = ::read(client, buffer, sizeof buffer)) > 0;)
                    received += int(n);
            }
            (void)!::write(result[1], &received, sizeof received);
            _exit(0);
        }
        ::close(ready[1]);
        ::close(result[1]);
        ::close(done[0]);
        m_done = done[1];
        char c = 0;
        m_listening = m_pid > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        m_result = result[0];
    }
    ~ForeignListener()
    {
        if (m_pid > 0)
            received();
    }
    bool listening() const { return m_listening; }
    // Ends the child; the bytes that reached it.
    int received()
    {
        if (m_pid <= 0)
            return -1;
        ::close(m_done);
        int n = -1;
        if (::read(m_result, &n, sizeof n) != sizeof n)
            n = -1;
        ::close(m_result);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return n;
    }

private:
    pid_t m_pid = -1;
    bool m_listening = false;
    int m_result = -1;
    int m_done = -1;
};

} // namespace

TEST(SingleInstance, SecondLaunchHandsItsFilesOver)
{
    QTemporaryDir base;
    const QString path = privateDir(base, "run", 0700) + "/app";
    SingleInstance first(path);
    EXPECT_FALSE(first.handOff({}, 100)); // nobody is running yet
    ASSERT_TRUE(first.listen());
    QSignalSpy spy(&first, &SingleInstance::received);

    SingleInstance second(path);
    EXPECT_FALSE(second.listen()); // the first one answers there
    // A name that is not UTF-8 (a GBK archive a file manager hands over) arrives as
    // its own bytes, not as the valid name a lossy decoding would make of it.
    const QStringList files{"/tmp/a b.zip", "/tmp/日志.txt", PathBytes::decode("/tmp/\xd1\xb9\xcb\xf5.zip")};
    EXPECT_EQ(second.handOff(files), QCoreApplication::applicationPid());
    ASSERT_TRUE(spy.wait(patienceMs));
    EXPECT_EQ(spy.last().at(0).toStringList(), files);
}

// The socket lives in the session's private runtime folder and is named after the
// display and the home folder; a runtime folder that others can enter, or that is
// not ours, is not used.
TEST(SingleInstance, SocketIsPrivateAndBelongsToOneDisplayAndHome)
{
    Fixture fx;
    QTemporaryDir base;
    EnvScope tmp("TMPDIR", QFile::encodeName(privateDir(base, "tmp", 0777)));
    const QString runtime = privateDir(base, "runtime", 0700);
    EnvScope xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    std::optional<EnvScope> display(std::in_place, "DISPLAY", ":7");

    const QString path = SingleInstance::defaultPath();
    EXPECT_TRUE(path.startsWith(runtime + "/com.quelda.toolkit-:7-")) << path.toStdString();
    display.emplace("DISPLAY", ":8");
    EXPECT_NE(SingleInstance::defaultPath(), path);
    display.emplace("DISPLAY", ":7");
    EXPECT_EQ(SingleInstance::defaultPath(), path);
    {
        EnvScope home("HOME", QFile::encodeName(fx.inHome("other")));
        EXPECT_NE(SingleInstance::defaultPath(), path);
    }

    // Runtime folders that are not private: our own folder in the temporary one instead.
    const QString own = base.path() + "/tmp/quelda-toolkit-" + QString::number(geteuid());
    const QString open = privateDir(base, "open", 0755);
    const QString link = base.path() + "/link";
    Fixture::symlink(runtime, link);
    for (const QString& candidate : {open, link, QString()}) {
        EnvScope other("XDG_RUNTIME_DIR", QFile::encodeName(candidate));
        EXPECT_EQ(SingleInstance::privateFolder(), own) << candidate.toStdString();
    }
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // One that another account made first is not ours either: no socket at all.
    uid_t uid = 0;
    gid_t gid = 0;
    if (geteuid() == 0 && nobodyIds(&uid, &gid)) {
        QDir(own).removeRecursively();
        privateDir(base, "tmp/quelda-toolkit-0", 0700);
        ASSERT_EQ(::chown(QFile::encodeName(own).constData(), uid, gid), 0);
        EnvScope none("XDG_RUNTIME_DIR", "");
        EXPECT_TRUE(SingleInstance::defaultPath().isEmpty());
        SingleInstance alone{QString()};
        EXPECT_FALSE(alone.handOff({}, 100));
        EXPECT_FALSE(alone.listen());
    }
}

// Neither end talks to a process of another account: a socket planted at the path
// gets nothing, and a connection from another account hands nothing over.
TEST(SingleInstance, PeersOfAnotherAccountAreRefusedBothWays)
{
    uid_t uid = 0;
    gid_t gid = 0;
    if (getuid() != 0 || !nobodyIds(&uid, &gid))
        GTEST_SKIP() << "needs root and the user nobody";
    QTemporaryDir base;
    const QString shared = privateDir(base, "shared", 01777);
    ::chmod(QFile::encodeName(base.path()).constData(), 0755);

    const QString planted = shared + "/planted";
    ForeignListener squatter(planted);
    ASSERT_TRUE(squatter.listening());
    SingleInstance second(planted);
    EXPECT_FALSE(second.handOff({"/home/me/secret.zip"}));
    EXPECT_EQ(squatter.received(), 0);

    const QString path = shared + "/ours";
    SingleInstance first(path);
    ASSERT_TRUE(first.listen());
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0); // reachable, for the test's sake
    QSignalSpy spy(&first, &SingleInstance::received);
    const QByteArray where = QFile::encodeName(path);
    EXPECT_EQ(runAsNobody([&] {
                  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                  sockaddr_un address{};
                  address.sun_family = AF_UNIX;
                  std::strncpy(address.sun_path, where.constData(), sizeof address.sun_path - 1);
                  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                      return 2;
                  const char message[] = "/etc/shadow\0\n"; // well formed: only the sender is wrong
                  return ::write(fd, message, sizeof message - 1) == sizeof message - 1 ? 0 : 3;
              }),
              0);

    // One of our own, sent after it, gets through; the other user's never does.
    SingleInstance again(path);
    EXPECT_TRUE(again.handOff({"/tmp/x.zip"}));
    ASSERT_TRUE(spy.wait(patienceMs));
    settle();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.last().at(0).toStringList(), QStringList{"/tmp/x.zip"});
}
