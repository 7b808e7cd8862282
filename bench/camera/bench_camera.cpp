// Cost of one camera check when nothing changed: the device-node watch the monitor
// polls every 2 seconds against a look through every open file of every process
// (what each check cost before, and what a check still costs after a video device
// was opened or closed). Measured on this machine's real /proc and /dev, quiet and
// then with one process holding OPEN_FILES open files.
#include "CameraWatch.h"
#include "CpuTime.h"
#include "PrivacyMonitor.h"

#include <QCoreApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Cost {
    double wallUs = 0;
    double cpuUs = 0;
};

template <typename F>
Cost measure(int times, F&& check)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuTime::self();
    for (int i = 0; i < times; ++i)
        check();
    const std::chrono::duration<double, std::micro> wall = std::chrono::steady_clock::now() - start;
    return {wall.count() / times, (CpuTime::self() - cpu) * 1e6 / times};
}

// A child holding `count` open files until it is killed; its id, or -1.
pid_t holder(int count)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Every descriptor it holds counts, the pipe's included; the inherited ones
        // go so that the count fits a limit of exactly `count` open files.
        for (int fd = 0; fd < 1024; ++fd) {
            if (fd != ready[1])
                ::close(fd);
        }
        rlimit limit{rlim_t(count), rlim_t(count)};
        ::setrlimit(RLIMIT_NOFILE, &limit); // raising the limit may be refused; the count tells
        int opened = 1;
        while (opened < count && ::open("/dev/null", O_RDONLY) >= 0)
            ++opened;
        if (::write(ready[1], &opened, sizeof opened) == sizeof opened)
            ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    int opened = 0;
    if (pid < 0 || ::read(ready[0], &opened, sizeof opened) != sizeof opened || opened < count) {
        std::printf("could not hold %d open files (got %d; raise the hard limit of open files)\n", count, opened);
        if (pid > 0)
            ::kill(pid, SIGKILL);
        return -1;
    }
    ::close(ready[0]);
    return pid;
}

void report(const char* what, int walks, int checks)
{
    CameraWatch watch(&PrivacyMonitor::cameraInUse);
    watch.inUse(); // the first check looks once
    const Cost look = measure(walks, [] { PrivacyMonitor::cameraInUse(); });
    const Cost quiet = measure(checks, [&] { watch.inUse(); });
    std::printf("%s:\n  look through every open file: %10.1f µs wall, %10.1f µs CPU per check\n"
                "  device-node watch, no change: %10.2f µs wall, %10.2f µs CPU per check (ratio %.5f)\n",
                what, look.wallUs, look.cpuUs, quiet.wallUs, quiet.cpuUs, quiet.wallUs / look.wallUs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int walks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const int checks = 10000;
    report("quiet machine", walks, checks);
    const pid_t child = holder(files);
    if (child < 0)
        return 1;
    char title[64];
    std::snprintf(title, sizeof title, "one process holding %d open files", files);
    report(title, walks, checks);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    std::printf("goal: at most 100 µs per check when nothing changed, at any number of open files\n");
    return 0;
}
