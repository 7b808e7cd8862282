// Reads each property list in a folder in a child process of its own and reports how the
// reader fared: read or refused, crashes, and for inputs up to 1 MB and for larger ones the
// slowest input and the largest growth of resident memory. Usage: plist_mutate FOLDER
#include "Plist.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that takes longer than this is reported as stalled.
constexpr unsigned timeLimitSeconds = 20;

// Crosses the pipe from child to parent as raw bytes, so it must stay trivially copyable: a
// QString member would arrive as a pointer into the child's memory.
struct Outcome {
    bool read = false;
    double ms = 0;
    long growthKb = 0;
};

long residentKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    // The second field of statm counts pages: with 4096-byte pages, 500 resident pages give 500 *
    // 4 = 2000 KB, the unit ru_maxrss has on Linux.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

[[noreturn]] void child(const QString& path, int out)
{
    // SIGALRM is left at its default action, which ends the process, so a stalled parse reaches
    // the parent as death by that signal.
    alarm(timeLimitSeconds);
    QFile f(path);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    // Taken after the file is read, so that the input's own bytes are not counted as the parser's
    // growth.
    const long before = residentKb();
    const auto start = std::chrono::steady_clock::now();
    Outcome o;
    o.read = Plist::parse(bytes).has_value();
    o.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak, so memory the parser has already freed again still counts.
    o.growthKb = usage.ru_maxrss - before;
    const bool sent = write(out, &o, sizeof o) == ssize_t(sizeof o);
    // _exit leaves stdio unflushed; exit would print the parent's buffered CRASH lines, copied by
    // fork, a second time.
    _exit(sent ? 0 : 3);
}

// The worst figures of one size class of inputs.
struct Worst {
    explicit Worst(const char* label)
        : label(label)
    {
    }

    const char* label;
    int inputs = 0;
    Outcome slowest, largest;
    QString slowestName, largestName;

    void add(const Outcome& o, const QString& name)
    {
        ++inputs;
        // On a tie the earlier name stays, since only a strictly greater figure replaces it.
        if (o.ms > slowest.ms) {
            slowest = o;
            slowestName = name;
        }
        if (o.growthKb > largest.growthKb) {
            largest = o;
            largestName = name;
        }
    }

    void print() const
    {
        std::printf("%s (%d): worst time %.1f ms (%s), peak memory growth %.1f MB (%s)\n", label, inputs, slowest.ms,
                    qPrintable(slowestName), double(largest.growthKb) / 1024, qPrintable(largestName));
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    int readCount = 0, refused = 0, crashes = 0;
    Worst small("inputs up to 1 MB"), large("larger inputs");
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        int pipefd[2];
        if (pipe(pipefd) != 0)
            return 2;
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipefd[0]);
            child(path, pipefd[1]);
        }
        // Must come before the read: while the parent holds a write end, a child that dies without
        // writing would never produce end of file, and the read would block forever.
        close(pipefd[1]);
        Outcome o;
        const bool got = read(pipefd[0], &o, sizeof o) == ssize_t(sizeof o);
        close(pipefd[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++crashes;
            if (WIFSIGNALED(status))
                std::printf("CRASH %s: signal %d%s\n", qPrintable(path), WTERMSIG(status),
                            WTERMSIG(status) == SIGALRM ? " (over the time limit)" : "");
            else
                std::printf("CRASH %s: exit status %d\n", qPrintable(path),
                            WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            continue;
        }
        // Exactly 1048576 bytes still counts as small. Crashed inputs never get here, so they
        // enter neither size class.
        ++(o.read ? readCount : refused);
        (QFileInfo(path).size() <= 1024 * 1024 ? small : large).add(o, name);
    }
    std::printf("inputs: %lld, read: %d, refused: %d, crashes: %d\n", qlonglong(names.size()), readCount, refused,
                crashes);
    small.print();
    large.print();
    // Refused inputs do not fail the run; only crashes do.
    return crashes ? 1 : 0;
}
