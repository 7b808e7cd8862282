/*
 * Reports how many bytes each of the user's processes has moved over TCP, in nettop's logging
 * layout. run parses the arguments, then loops over the samples: sample reads the sockets and
 * their counters through netlink, ties them to process ids by walking /proc and adds them up per
 * process, and format turns the sums into text. The hash of per-socket totals that run keeps
 * between samples is what delta mode subtracts from, so samples must be taken in order with the
 * same hash. Sockets are matched across time by cookie and to processes by inode.
 */
#include "NetworkActivity.h"

#include "DirWalker.h"
#include "ProcFiles.h"
#include "Roots.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace NetworkActivity {

namespace {

enum class Column { bytesIn, bytesOut };

struct Request {
    bool perProcess = false;
    bool delta = false;
    int samples = 0;
    int seconds = 1;
    QList<Column> columns;
};

const QByteArray usage = "usage: nettop -P -L samples [-d] [-s seconds] [-x] -J bytes_in,bytes_out\n";

// Both bounds are inclusive. Text that is no integer, such as "1.5" or an empty string, or that
// overflows an int, fails toInt and is refused like a number out of range.
std::optional<int> wholeNumber(const QString& text, int low, int high)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

// The refusal when the arguments are not answered here; empty when they parse.
QByteArray parse(const QStringList& args, Request& request)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool takesValue = arg == u"-L" || arg == u"-s" || arg == u"-J";
        // Checking for a following argument here is what lets the branches below use args[++i]
        // without a bounds test of their own.
        if (takesValue && i + 1 >= args.size())
            return "nettop: option requires an argument -- " + arg.mid(1).toUtf8() + '\n' + usage;
        if (arg == u"-P") {
            request.perProcess = true;
        } else if (arg == u"-d") {
            request.delta = true;
        } else if (arg == u"-x") {
        } else if (arg == u"-L") {
            // Endless logging (0) would never return to a caller that waits for the end.
            const auto n = wholeNumber(args[++i], 1, 3600);
            if (!n)
                return "nettop: bad sample count: " + args[i].toUtf8() + '\n';
            request.samples = *n;
        } else if (arg == u"-s") {
            const auto n = wholeNumber(args[++i], 1, 60);
            if (!n)
                return "nettop: bad delay: " + args[i].toUtf8() + '\n';
            request.seconds = *n;
        } else if (arg == u"-J") {
            for (const QString& name : args[++i].split(u',', Qt::SkipEmptyParts)) {
                if (name == u"bytes_in")
                    request.columns.append(Column::bytesIn);
                else if (name == u"bytes_out")
                    request.columns.append(Column::bytesOut);
                else
                    return "nettop: unknown column: " + name.toUtf8() + '\n';
            }
        } else {
            return "nettop: unsupported argument: " + arg.toUtf8() + '\n' + usage;
        }
    }
    if (!request.perProcess || request.samples == 0 || request.columns.isEmpty())
        return usage;
    return {};
}

// One netlink dump of the TCP sockets of one address family.
bool dumpFamily(int fd, quint8 family, quint32 seq, uid_t me, QList<SocketBytes>& out)
{
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.header.nlmsg_seq = seq;
    message.request.sdiag_family = family;
    message.request.sdiag_protocol = IPPROTO_TCP;
    // Every state but listening (10 in the kernel's numbering): a listening socket
    // moves no bytes.
    constexpr unsigned listening = 10;
    message.request.idiag_states = ~0u & ~(1u << listening);
    // Extension n is requested by bit n - 1; without this one the replies carry no tcp_info and so
    // no byte counters.
    message.request.idiag_ext = 1 << (INET_DIAG_INFO - 1);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
        return false;

    // A machine has at most a few hundred thousand sockets; the bound keeps a
    // misbehaving reply from holding the caller forever.
    constexpr int maxReplies = 1 << 16;
    alignas(nlmsghdr) char buffer[32768];
    for (int replies = 0; replies < maxReplies; ++replies) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // The receive timeout set by readSockets also ends up here, as an error other than EINTR,
        // and fails the dump.
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        int left = int(n);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
            // readSockets sends both families' requests over one descriptor with different
            // sequence numbers, so a message left from another request is passed over here.
            if (h->nlmsg_seq != seq)
                continue;
            // NLMSG_DONE is the only way to succeed: a dump that ends without it may be
            // incomplete, and sockets already appended to out are then dropped by readSockets.
            if (h->nlmsg_type == NLMSG_DONE)
                return true;
            if (h->nlmsg_type == NLMSG_ERROR)
                return false;
            if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY || h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
                continue;
            const auto* diag = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
            // Inode 0 marks a socket no longer tied to an open file, which no /proc/PID/fd link
            // could name.
            if (diag->idiag_uid != me || diag->idiag_inode == 0)
                continue;
            SocketBytes socket;
            socket.inode = diag->idiag_inode;
            // The kernel gives the cookie as two 32-bit halves, the low one first: {5, 1} becomes
            // 4294967296 + 5 = 4294967301.
            socket.cookie = quint64(diag->id.idiag_cookie[0]) | quint64(diag->id.idiag_cookie[1]) << 32;
            int attributesLeft = int(h->nlmsg_len - NLMSG_LENGTH(sizeof(inet_diag_msg)));
            for (auto* a = reinterpret_cast<const rtattr*>(diag + 1); RTA_OK(a, attributesLeft);
                 a = RTA_NEXT(a, attributesLeft)) {
                if (a->rta_type != INET_DIAG_INFO)
                    continue;
                // Older kernels send a shorter record; its missing counters stay 0.
                const size_t length = RTA_PAYLOAD(a);
                // Each counter is copied only when the payload reaches to its last byte; memcpy is
                // used because the payload need not be aligned for a 64-bit read.
                const char* info = static_cast<const char*>(RTA_DATA(a));
                if (length >= offsetof(tcp_info, tcpi_bytes_acked) + sizeof(quint64))
                    std::memcpy(&socket.acked, info + offsetof(tcp_info, tcpi_bytes_acked), sizeof(quint64));
                if (length >= offsetof(tcp_info, tcpi_bytes_received) + sizeof(quint64))
                    std::memcpy(&socket.received, info + offsetof(tcp_info, tcpi_bytes_received), sizeof(quint64));
            }
            out.append(socket);
        }
    }
    return false;
}

// What a process name may hold in a line of the listing.
QByteArray printableName(QByteArray name)
{
    for (char& c : name)
        if (uchar(c) < 0x20 || uchar(c) == 0x7f || c == ',')
            c = '?';
    return name.isEmpty() ? QByteArray("?") : name;
}

struct Figures {
    quint64 in = 0;
    quint64 out = 0;
};

// One sample: the figures of every process holding a counted socket, by process id.
// `previous` holds each socket's totals at the last sample and is replaced.
QMap<qint32, Figures> sample(bool delta, QHash<quint64, Figures>& previous, bool first)
{
    const QList<SocketBytes> sockets = readSockets().value_or(QList<SocketBytes>());
    QList<quint64> inodes;
    inodes.reserve(sockets.size());
    for (const SocketBytes& s : sockets)
        inodes.append(s.inode);
    const QHash<quint64, qint32> owners = socketOwners(inodes);

    QMap<qint32, Figures> perProcess;
    QHash<quint64, Figures> totals;
    totals.reserve(sockets.size());
    for (const SocketBytes& s : sockets) {
        // Totals are stored before the owner check, so a socket without a known owner now still
        // has a baseline if its owner is found at the next sample.
        totals.insert(s.cookie, {s.received, s.acked});
        const auto owner = owners.constFind(s.inode);
        if (owner == owners.constEnd())
            continue;
        Figures f{s.received, s.acked};
        if (delta && !first) {
            // A socket opened since the last sample moved all of its bytes in between.
            const auto before = previous.constFind(s.cookie);
            if (before != previous.constEnd()) {
                // With 1000 bytes before and 1500 now the figure is 500; a smaller count than
                // before gives 0, since the unsigned subtraction would wrap to a huge number.
                f.in = s.received >= before->in ? s.received - before->in : 0;
                f.out = s.acked >= before->out ? s.acked - before->out : 0;
            }
        }
        Figures& sum = perProcess[*owner];
        sum.in += f.in;
        sum.out += f.out;
    }
    // Replaced only after the loop, which still needs the old totals; sockets that are gone drop
    // out of the hash, so it does not grow with time.
    previous = std::move(totals);
    return perProcess;
}

QByteArray format(const Request& request, const QMap<qint32, Figures>& perProcess)
{
    QByteArray text = ",";
    for (Column c : request.columns)
        text += c == Column::bytesIn ? "bytes_in," : "bytes_out,";
    text += '\n';
    // QMap iterates in key order, so rows come out by ascending process id. Process 4321 named
    // curl with 1500 in and 200 out gives "curl.4321,1500,200," when both columns are asked for.
    for (auto it = perProcess.constBegin(); it != perProcess.constEnd(); ++it) {
        // comm ends in a line break, trimmed here so that printableName does not turn it into "?".
        // If the name cannot be read, the row is kept with "?" as its name.
        const QByteArray comm =
            ProcFiles::read(QStringLiteral("/proc/%1/comm").arg(it.key()), 64).value_or(QByteArray()).trimmed();
        text += printableName(comm) + '.' + QByteArray::number(it.key()) + ',';
        for (Column c : request.columns)
            text += QByteArray::number(c == Column::bytesIn ? it->in : it->out) + ',';
        text += '\n';
    }
    return text;
}

} // namespace

std::optional<QList<SocketBytes>> readSockets()
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return std::nullopt;
    // A reply that never comes must not hold the caller.
    const timeval wait{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    QList<SocketBytes> sockets;
    const uid_t me = ::getuid();
    // Both families must answer: a failure in either gives no list at all, rather than totals that
    // miss part of the sockets. The && also skips the second request after a failed first.
    const bool ok = dumpFamily(fd, AF_INET, 1, me, sockets) && dumpFamily(fd, AF_INET6, 2, me, sockets);
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return sockets;
}

QHash<quint64, qint32> socketOwners(const QList<quint64>& inodes)
{
    QHash<quint64, qint32> owners;
    if (inodes.isEmpty())
        return owners;
    const QSet<quint64> wanted(inodes.begin(), inodes.end());
    const uid_t me = ::getuid();
    // Set at depth 1 and used at depth 3: this relies on the walk visiting a process directory's
    // contents before moving to the next process.
    qint32 pid = 0;
    char target[64];
    DirWalker::walk(
        Roots::system(QStringLiteral("/proc")),
        [&](const DirWalker::Entry& e) {
            const std::string_view name = e.name();
            if (e.depth() == 1) {
                if (!ProcFiles::isProcessName(name))
                    return DirWalker::Action::SkipChildren;
                const struct stat* st = e.stat();
                if (!st || !S_ISDIR(st->st_mode) || st->st_uid != me)
                    return DirWalker::Action::SkipChildren;
                pid = QByteArray(name.data(), qsizetype(name.size())).toInt();
                return pid > 0 ? DirWalker::Action::Continue : DirWalker::Action::SkipChildren;
            }
            if (e.depth() == 2)
                return name == "fd" ? DirWalker::Action::Continue : DirWalker::Action::SkipChildren;
            const std::string link(name);
            // readlinkat adds no terminator and returns the length, or -1 on failure, which the
            // size test below also rejects.
            const ssize_t n = ::readlinkat(e.parentFd(), link.c_str(), target, sizeof target - 1);
            static constexpr std::string_view prefix = "socket:[";
            if (n <= ssize_t(prefix.size()) || target[n - 1] != ']')
                return DirWalker::Action::Continue;
            const std::string_view text(target, size_t(n));
            if (!text.starts_with(prefix))
                return DirWalker::Action::Continue;
            bool ok = false;
            // "socket:[12345]" is 14 characters; less the 8 of the prefix and the closing bracket,
            // 5 remain: "12345".
            const quint64 inode =
                QByteArray(text.data() + prefix.size(), qsizetype(text.size() - prefix.size() - 1)).toULongLong(&ok);
            if (ok && wanted.contains(inode)) {
                // Taking the smaller id makes the result independent of the order in which /proc
                // is walked.
                auto owner = owners.find(inode);
                if (owner == owners.end())
                    owners.insert(inode, pid);
                else
                    *owner = std::min(*owner, pid);
            }
            return DirWalker::Action::Continue;
        },
        3);
    return owners;
}

Process::Result run(const QStringList& args, const Process::Options& options)
{
    Request request;
    if (QByteArray refused = parse(args, request); !refused.isEmpty())
        return Process::refusal(refused);
    Process::Result result;
    result.started = true;
    QElapsedTimer clock;
    clock.start();
    QHash<quint64, Figures> previous;
    for (int i = 0; i < request.samples; ++i) {
        if (i > 0) {
            const qint64 pause = qint64(request.seconds) * 1000;
            // Tested before sleeping, so no time is spent waiting for a sample that would come too
            // late. With -s 5 and a limit of 8000 ms, samples are taken at about 0 and 5 s; then
            // 5000 + 5000 exceeds 8000 and the run ends with 128 + 9 = 137, the shell's status for
            // a killed process. Samples already printed are kept.
            if (options.timeLimitMs > 0 && clock.elapsed() + pause > options.timeLimitMs) {
                result.timedOut = true;
                result.exitStatus = 128 + SIGKILL;
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
        const QByteArray printed = format(request, sample(request.delta, previous, i == 0));
        if (options.onOut)
            options.onOut(printed);
        else
            result.out += printed;
    }
    result.exitStatus = 0;
    return result;
}

} // namespace NetworkActivity
