#include "Process.h"

#include "PathBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

namespace Process {

namespace {

struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// A child that exits without reading all its input must not take this process down
// with SIGPIPE: the signal is held back for this thread while writing, and the one
// a closed pipe raises is taken off again, so the write simply fails with EPIPE.
ssize_t writeWithoutSigpipe(int fd, const char* data, size_t size)
{
    sigset_t pipeOnly, previous;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    const ssize_t put = ::write(fd, data, size);
    const int err = errno;
    if (put < 0 && err == EPIPE && !alreadyPending) {
        const timespec now{0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = err;
    return put;
}

qint64 monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Reads what the pipe holds straight into the free end of the sink, growing it
// geometrically, so large outputs cost one copy (the kernel's) and few reallocations.
// Returns false at the end of the stream or on an error.
bool readInto(int fd, QByteArray& sink)
{
    constexpr qsizetype minimumRoom = 64 * 1024;
    const qsizetype size = sink.size();
    if (sink.capacity() - size < minimumRoom)
        sink.reserve(std::max(size * 2, size + minimumRoom));
    const qsizetype room = sink.capacity() - size;
    sink.resize(size + room);
    ssize_t got;
    do {
        got = ::read(fd, sink.data() + size, size_t(room));
    } while (got < 0 && errno == EINTR);
    sink.resize(size + std::max<ssize_t>(got, 0));
    return got > 0;
}

} // namespace

Result run(const QString& program, const QStringList& args, const Options& options)
{
    Result result;
    const std::string path = PathBytes::encode(program).toStdString();

    std::vector<std::string> argStore;
    argStore.reserve(size_t(args.size()) + 1);
    argStore.push_back(path);
    // A path in an argument goes as the file system's bytes (PathBytes), so a name
    // that is not UTF-8 reaches the tool as it is.
    for (const QString& a : args)
        argStore.push_back(PathBytes::encode(a).toStdString());
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    std::vector<char*> envp;
    char** env = environ;
    if (options.environment) {
        for (const QString& e : *options.environment)
            envStore.push_back(e.toStdString());
        for (auto& e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        env = envp.data();
    } else if (!options.extraEnv.isEmpty()) {
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const auto eq = entry.find('=');
            const QString key = QString::fromStdString(entry.substr(0, eq));
            if (!options.extraEnv.contains(key))
                envStore.push_back(entry);
        }
        for (auto it = options.extraEnv.begin(); it != options.extraEnv.end(); ++it)
            envStore.push_back((it.key() + u'=' + it.value()).toStdString());
        for (auto& e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        env = envp.data();
    }

    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, inPipe[2] = {-1, -1};
    if (options.outFd < 0 && pipe2(outPipe, O_CLOEXEC) != 0)
        return result;
    Fd outRead{outPipe[0]}, outWrite{outPipe[1]}, errRead, errWrite, inRead, inWrite;
    if (options.captureErr) {
        if (pipe2(errPipe, O_CLOEXEC) != 0)
            return result;
        errRead.fd = errPipe[0];
        errWrite.fd = errPipe[1];
    }
    if (!options.input.isEmpty()) {
        if (pipe2(inPipe, O_CLOEXEC) != 0)
            return result;
        inRead.fd = inPipe[0];
        inWrite.fd = inPipe[1];
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inRead.fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inRead.fd, 0);
    else if (options.inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.inputFd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, options.outFd >= 0 ? options.outFd : outWrite.fd, 1);
    if (errWrite.fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errWrite.fd, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string cwd = PathBytes::encode(options.workingDirectory).toStdString();
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    outWrite.reset();
    errWrite.reset();
    inRead.reset();
    if (rc != 0) {
        result.startError = rc;
        return result;
    }
    result.started = true;
    const qint64 deadline = options.timeLimitMs > 0 ? monotonicMs() + options.timeLimitMs : 0;

    // Feed standard input and drain both outputs together, so a child that writes
    // much to one stream while we wait on another never blocks.
    qsizetype inputOffset = 0;
    if (inWrite.fd >= 0)
        fcntl(inWrite.fd, F_SETFL, O_NONBLOCK);
    while (outRead.fd >= 0 || errRead.fd >= 0 || inWrite.fd >= 0) {
        pollfd fds[4];
        int n = 0;
        int outIdx = -1, errIdx = -1, inIdx = -1, stopIdx = -1;
        if (outRead.fd >= 0) {
            outIdx = n;
            fds[n++] = {outRead.fd, POLLIN, 0};
        }
        if (errRead.fd >= 0) {
            errIdx = n;
            fds[n++] = {errRead.fd, POLLIN, 0};
        }
        if (inWrite.fd >= 0) {
            inIdx = n;
            fds[n++] = {inWrite.fd, POLLOUT, 0};
        }
        if (options.stopFd >= 0) {
            stopIdx = n;
            fds[n++] = {options.stopFd, POLLIN, 0};
        }
        int wait = -1;
        if (deadline > 0) {
            const qint64 left = deadline - monotonicMs();
            if (left <= 0) {
                // The child (or a grandchild holding its pipes) will not finish: end it
                // and keep what it wrote so far.
                ::kill(pid, SIGKILL);
                result.timedOut = true;
                break;
            }
            wait = int(std::min<qint64>(left, 1 << 30));
        }
        if (options.keepWaiting)
            wait = wait < 0 ? std::max(options.checkMs, 1) : std::min(wait, std::max(options.checkMs, 1));
        const int ready = poll(fds, nfds_t(n), wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (ready == 0) {
            if (options.keepWaiting && !options.keepWaiting()) {
                ::kill(pid, SIGKILL);
                result.stopped = true;
                break;
            }
            continue;
        }
        if (stopIdx >= 0 && fds[stopIdx].revents) {
            ::kill(pid, SIGKILL);
            result.stopped = true;
            break;
        }
        auto drain = [&](int idx, Fd& fd, QByteArray& sink) {
            if (idx >= 0 && (fds[idx].revents & (POLLIN | POLLHUP | POLLERR)) && !readInto(fd.fd, sink))
                fd.reset();
        };
        drain(outIdx, outRead, result.out);
        if (options.onOut && !result.out.isEmpty()) {
            options.onOut(result.out);
            // Emptied but not released, so the next piece reuses the room.
            result.out.resize(0);
        }
        const qsizetype errBefore = result.err.size();
        drain(errIdx, errRead, result.err);
        if (options.onErr && result.err.size() > errBefore)
            options.onErr(QByteArrayView(result.err).sliced(errBefore));
        if (inIdx >= 0 && (fds[inIdx].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t put = writeWithoutSigpipe(inWrite.fd, options.input.constData() + inputOffset,
                                                    size_t(options.input.size() - inputOffset));
            if (put > 0)
                inputOffset += put;
            if ((put < 0 && errno != EAGAIN && errno != EINTR) || inputOffset >= options.input.size())
                inWrite.reset();
        }
        if (options.keepWaiting && !options.keepWaiting()) {
            ::kill(pid, SIGKILL);
            result.stopped = true;
            break;
        }
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A child ended early keeps what it wrote before its end: what is still in the
    // pipes is taken, without waiting for a grandchild that may hold them open.
    if (result.timedOut || result.stopped) {
        for (auto [fd, sink] : {std::pair{&outRead, &result.out}, std::pair{&errRead, &result.err}}) {
            if (fd->fd < 0)
                continue;
            fcntl(fd->fd, F_SETFL, O_NONBLOCK);
            while (readInto(fd->fd, *sink)) {}
        }
        if (options.onOut && !result.out.isEmpty()) {
            options.onOut(result.out);
            result.out.resize(0);
        }
    }
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitStatus = 128 + WTERMSIG(status);
    return result;
}

Result refusal(const QByteArray& message)
{
    Result result;
    result.started = true;
    result.exitStatus = 1;
    result.err = message;
    return result;
}

} // namespace Process
