/*
 * Checks byte counts per process, printed as a command would print them. The tests open real
 * loopback connections, send known amounts, and write made-up process entries whose descriptors
 * name the real sockets' inodes; NetworkActivity joins the kernel's counters with those entries.
 * The two counting tests first call readSockets as a probe and are skipped where the kernel gives
 * no socket diagnostics. Acknowledged bytes can trail the traffic, so one test polls until the
 * numbers settle, while the delta test waits for printed output before it sends more.
 */
#include "NetworkActivity.h"
#include "FakeProc.h"
#include "Fixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// Without -d the counts run from the start of each connection, so a test can repeat this command
// until the numbers settle and lose nothing in between.
const QStringList oneSample{"-P", "-L", "1", "-J", "bytes_in,bytes_out", "-x"};

// A connected pair of loopback TCP sockets.
struct Connection {
    // -1 means not open. If any step of the setup fails, server stays at -1, which the tests check
    // before they send anything.
    int client = -1;
    int server = -1;

    Connection()
    {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is still 0, so the kernel picks a free one; getsockname then writes it into
        // address for the connect below.
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0
            || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            close(listener);
            return;
        }
        client = socket(AF_INET, SOCK_STREAM, 0);
        // The kernel completes the connection into the listener's queue, so a single thread can
        // connect first and accept afterwards.
        if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            server = accept(listener, nullptr, nullptr);
        // The accepted connection has a descriptor of its own and outlives the listener.
        close(listener);
    }
    ~Connection()
    {
        close(client);
        close(server);
    }

    // The inode number ties a socket to its holder: a process's descriptor links read
    // "socket:[inode]", and fstat reports the same number.
    static quint64 inode(int fd)
    {
        struct stat st {};
        fstat(fd, &st);
        return st.st_ino;
    }

    // Sends bytes one way and reads them all on the other side.
    static void transfer(int from, int to, int bytes)
    {
        const QByteArray data(bytes, 'x');
        // Everything is sent before anything is read, so the amount has to fit into the socket
        // buffers. A failed assertion leaves only this function, not the test that called it.
        ASSERT_EQ(send(from, data.constData(), size_t(bytes), 0), bytes);
        char buffer[4096];
        // recv may return less than was sent: 5000 bytes take at least two rounds with this
        // buffer.
        for (int got = 0; got < bytes;) {
            const ssize_t n = recv(to, buffer, sizeof buffer, 0);
            ASSERT_GT(n, 0);
            got += int(n);
        }
    }
};

// The part after the final line break is empty and is dropped, so the result can be compared with
// the bare lines.
QStringList lines(const Process::Result& r)
{
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(NetworkActivity, RefusesWhatItDoesNotAnswer)
{
    const QList<QStringList> refused{
        {},
        {"-L", "1", "-J", "bytes_in"},                    // no -P
        {"-P", "-J", "bytes_in"},                         // no sample count
        {"-P", "-L", "0", "-J", "bytes_in"},              // endless
        {"-P", "-L", "1", "-J", "bytes_in,rtt_avg"},      // unknown column
        {"-P", "-L", "1", "-s", "0", "-J", "bytes_in"},   // no delay
        {"-P", "-L", "1", "-J"},                          // missing value
        {"-P", "-L", "1", "-J", "bytes_in", "-m", "tcp"}, // unknown option
    };
    for (const QStringList& args : refused) {
        const Process::Result r = NetworkActivity::run(args);
        // A refusal looks like a command that ran and failed: started, status 1, a message on err
        // and nothing on out.
        EXPECT_TRUE(r.started);
        EXPECT_EQ(r.exitStatus, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST(NetworkActivity, SumsTheBytesOfEachProcessesSockets)
{
    Fixture fx;
    if (!NetworkActivity::readSockets())
        GTEST_SKIP() << "the kernel's socket diagnostics are not available here";
    Connection a;
    Connection b;
    ASSERT_GE(a.server, 0);
    ASSERT_GE(b.server, 0);
    Connection::transfer(a.client, a.server, 5000);
    Connection::transfer(a.server, a.client, 3000);
    Connection::transfer(b.client, b.server, 700);

    // The clients belong to one process, the servers to a second; a socket held by
    // two processes counts for the lower id only.
    writeProcess(fx, {4100, "two,cli\tents", 0, 0, 0, 0, 0, {}, {}});
    writeProcess(fx, {4200, "server.app", 0, 0, 0, 0, 0, {}, {}});
    writeProcess(fx, {4300, "idle", 0, 0, 0, 0, 0, {}, {}});
    writeDescriptor(fx, 4100, 3, "socket:[" + QByteArray::number(Connection::inode(a.client)) + "]");
    writeDescriptor(fx, 4100, 4, "socket:[" + QByteArray::number(Connection::inode(b.client)) + "]");
    writeDescriptor(fx, 4200, 3, "socket:[" + QByteArray::number(Connection::inode(a.server)) + "]");
    writeDescriptor(fx, 4200, 4, "socket:[" + QByteArray::number(Connection::inode(b.server)) + "]");
    writeDescriptor(fx, 4300, 3, "socket:[" + QByteArray::number(Connection::inode(b.server)) + "]");
    // A descriptor that is no socket has to be passed over.
    writeDescriptor(fx, 4300, 4, "/dev/null");

    // Acknowledgements come back on their own; wait until every byte sent is
    // acknowledged. The kernel counts the opening handshake of each client as one
    // byte acknowledged.
    QStringList got;
    // 4100 holds both clients: 3000 in, and 5000 + 700 out plus one handshake byte for each of its
    // two connections, 5702. 4200 holds both servers: 5000 + 700 = 5700 in, 3000 out. The comma
    // and the tab in the name become question marks, since a comma separates the columns. 4300 has
    // no row, because its only socket counts for 4200.
    const QStringList expected{",bytes_in,bytes_out,", "two?cli?ents.4100,3000,5702,", "server.app.4200,5700,3000,"};
    // Up to 100 tries with 10 ms between them. If the numbers never settle, the check below shows
    // the last output.
    for (int i = 0; i < 100 && got != expected; ++i) {
        got = lines(NetworkActivity::run(oneSample));
        if (got != expected)
            usleep(10000);
    }
    EXPECT_EQ(got, expected);
}

TEST(NetworkActivity, DeltaModeCountsOnlyTheLastInterval)
{
    Fixture fx;
    if (!NetworkActivity::readSockets())
        GTEST_SKIP() << "the kernel's socket diagnostics are not available here";
    Connection c;
    ASSERT_GE(c.server, 0);
    Connection::transfer(c.server, c.client, 9000);
    writeProcess(fx, {5100, "reader", 0, 0, 0, 0, 0, {}, {}});
    writeDescriptor(fx, 5100, 3, "socket:[" + QByteArray::number(Connection::inode(c.client)) + "]");

    // The second transfer comes after the first sample was taken.
    std::mutex lock;
    std::condition_variable printed;
    Process::Result r;
    Process::Options options;
    // Called while the other thread is inside run, so r.out is shared between two threads and is
    // touched under the lock.
    options.onOut = [&](QByteArrayView piece) {
        const std::lock_guard guard(lock);
        r.out += piece;
        printed.notify_all();
    };
    std::thread run([&] {
        NetworkActivity::run({"-P", "-d", "-L", "2", "-s", "1", "-J", "bytes_in,bytes_out", "-x"}, options);
    });
    {
        std::unique_lock guard(lock);
        // The condition is checked before waiting, so output printed before this point is not
        // missed, and a wake-up without output does not end the wait.
        printed.wait(guard, [&] { return !r.out.isEmpty(); });
    }
    // This has to arrive within the one second between the samples to count for the second one.
    Connection::transfer(c.server, c.client, 1234);
    // After the join no other thread touches r, so it can be read without the lock.
    run.join();
    // The first sample holds all bytes so far, 9000 in and the client's handshake byte out. The
    // second holds only what came since: 1234, not 10234, and nothing out.
    EXPECT_EQ(
        lines(r),
        QStringList({",bytes_in,bytes_out,", "reader.5100,9000,1,", ",bytes_in,bytes_out,", "reader.5100,1234,0,"}));
}

TEST(NetworkActivity, StopsBeforePassingTheTimeLimit)
{
    Fixture fx;
    Process::Options options;
    options.timeLimitMs = 200;
    // Three samples five seconds apart: stopped at the limit, only the first is there.
    const Process::Result r = NetworkActivity::run({"-P", "-L", "3", "-s", "5", "-J", "bytes_in"}, options);
    EXPECT_TRUE(r.timedOut);
    // No process entries were written, so a sample is just its header; a second header would mean
    // that a second sample was taken.
    EXPECT_EQ(lines(r), QStringList({",bytes_in,"}));
}
