#include "Process.h"
#include "Fixture.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <sys/eventfd.h>
#include <unistd.h>

#include <gtest/gtest.h>

TEST(Process, RunsWithoutShellAndDrainsBothStreams)
{
    // A missing program is not started.
    EXPECT_FALSE(Process::run("/nonexistent/tool", {}).started);

    // Arguments are passed verbatim; several megabytes on both streams do not stall.
    Process::Options o;
    o.captureErr = true;
    const auto r = Process::run(
        "/bin/sh",
        {"-c", "head -c 3000000 /dev/zero; head -c 2000000 /dev/zero >&2; echo \"$1\"; exit 3", "sh", "a b;$HOME"}, o);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_EQ(r.out.size(), 3000000 + 10);
    EXPECT_TRUE(r.out.endsWith("a b;$HOME\n"));
    EXPECT_EQ(r.err.size(), 2000000);

    // Standard input is the null device unless input is given.
    EXPECT_EQ(Process::run("/bin/cat", {}).out, QByteArray());
    Process::Options in;
    in.input = QByteArray(200000, 'x');
    EXPECT_EQ(Process::run("/bin/cat", {}, in).out.size(), 200000);
    // A child that leaves its input unread ends the run, not this process.
    in.input = QByteArray(4 << 20, 'x');
    const Process::Result unread = Process::run("/bin/sh", {"-c", "exit 3"}, in);
    EXPECT_EQ(unread.exitStatus, 3);

    Process::Options env;
    env.extraEnv.insert("QUELDA_PROBE", "yes");
    EXPECT_EQ(Process::run("/bin/sh", {"-c", "printf %s \"$QUELDA_PROBE\""}, env).out, QByteArray("yes"));
}

TEST(Process, ReplacedEnvironmentStreamedErrorsAndOutputToAFile)
{
    // A failed start says why.
    EXPECT_EQ(Process::run("/nonexistent/tool", {}).startError, ENOENT);

    // The replaced environment is all the child sees.
    qputenv("QUELDA_LEAK", "no");
    Process::Options exact;
    exact.environment = QStringList{"ONLY=1", "PATH=/usr/bin:/bin"};
    EXPECT_EQ(Process::run("/usr/bin/env", {}, exact).out, QByteArray("ONLY=1\nPATH=/usr/bin:/bin\n"));
    qunsetenv("QUELDA_LEAK");

    // Error output reaches the callback piece by piece and is still gathered whole.
    Process::Options streamed;
    streamed.captureErr = true;
    QByteArray pieces;
    streamed.onErr = [&pieces](QByteArrayView piece) { pieces.append(piece); };
    const auto r = Process::run("/bin/sh", {"-c", "echo one >&2; sleep 0.05; echo two >&2"}, streamed);
    EXPECT_EQ(pieces, QByteArray("one\ntwo\n"));
    EXPECT_EQ(r.err, pieces);

    // Output written to a descriptor never passes through memory.
    Fixture fx;
    QFile target(fx.base() + "/out.bin");
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    Process::Options toFile;
    toFile.outFd = target.handle();
    const auto w = Process::run("/bin/sh", {"-c", "head -c 1000000 /dev/zero"}, toFile);
    target.close();
    EXPECT_EQ(w.exitStatus, 0);
    EXPECT_TRUE(w.out.isEmpty());
    EXPECT_EQ(QFileInfo(target.fileName()).size(), 1000000);
}

// A child that reports until it is told to stop: its output is handed over as it
// comes and never gathered, and the stop descriptor ends it.
TEST(Process, StreamedOutputAndAStopDescriptor)
{
    const int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(stop, 0);
    Process::Options o;
    o.stopFd = stop;
    QByteArray seen;
    o.onOut = [&](QByteArrayView piece) {
        seen.append(piece);
        if (seen.endsWith("two\n")) {
            const quint64 one = 1;
            ASSERT_EQ(::write(stop, &one, sizeof one), ssize_t(sizeof one));
        }
    };
    const auto r = Process::run("/bin/sh", {"-c", "head -c 200000 /dev/zero; echo one; echo two; exec sleep 60"}, o);
    ::close(stop);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.exitStatus, 128 + SIGKILL);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(seen.size(), 200000 + 8);
    EXPECT_TRUE(seen.endsWith("one\ntwo\n"));

    // A child that ends by itself is not reported stopped.
    o.stopFd = -1;
    o.onOut = [&](QByteArrayView piece) { seen.append(piece); };
    seen.clear();
    const auto done = Process::run("/bin/echo", {"done"}, o);
    EXPECT_FALSE(done.stopped);
    EXPECT_EQ(done.exitStatus, 0);
    EXPECT_EQ(seen, QByteArray("done\n"));
}
