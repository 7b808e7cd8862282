// CPU time of one monitor cycle that includes the per-application pass (a sampler
// reading with processes plus the running-application list), measured on this
// machine's real /proc and /sys, against the CPU time of one `top -b -n 1` run.
#include "RunningAppList.h"
#include "Sampler.h"
#include "WindowList.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

double seconds(const rusage& r)
{
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

double selfCpu()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return seconds(r);
}

// CPU time of one child run of top, from the kernel's accounting of that child.
double topCpu()
{
    const char* argv[] = {"top", "-b", "-n", "1", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/usr/bin/top", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage r{};
    wait4(pid, &status, 0, &r);
    return seconds(r);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    Sampler sampler;
    // As in the application: window owners are the regular applications.
    RunningAppList::setWindowOwners(&WindowList::owners);
    auto apps = RunningAppList::system();
    // The first reading sets the counters and warms the caches.
    apps->listFrom(*sampler.snapshot(true).processes);

    const double before = selfCpu();
    size_t processes = 0, listed = 0;
    // As the monitor's cycle does: the application list reuses the reading's processes.
    for (int i = 0; i < rounds; ++i) {
        const Sampler::Snapshot s = sampler.snapshot(true);
        processes += s.processes->size();
        listed += size_t(apps->listFrom(*s.processes).size());
    }
    const double cycle = (selfCpu() - before) / rounds;

    double top = 0;
    for (int i = 0; i < rounds; ++i) {
        const double t = topCpu();
        if (t < 0) {
            std::printf("top could not be started\n");
            return 1;
        }
        top += t;
    }
    top /= rounds;
    const Sampler::Snapshot last = sampler.snapshot(false);
    std::printf("live: cpu %.1f%%, memory used %llu MB, pressure %d, up %.0f B/s, down %.0f B/s, disk %lld of %lld GB free, temperature %s\n",
                last.cpu * 100, (unsigned long long)(last.memoryUsed >> 20), last.pressure, last.up, last.down,
                (long long)(last.diskFree / 1000000000), (long long)(last.diskTotal / 1000000000),
                last.temperature ? QByteArray::number(*last.temperature).constData() : "absent");
    for (const Sampler::Interface& i : Sampler::readInterfaces())
        std::printf("interface %s = %s\n", qPrintable(i.name), qPrintable(i.kernelName));
    std::printf("processes read per cycle: %zu, applications listed: %zu\n", processes / size_t(rounds), listed / size_t(rounds));
    std::printf("sampler cycle with applications: %.3f ms CPU\n", cycle * 1000);
    std::printf("top -b -n 1:                     %.3f ms CPU\n", top * 1000);
    std::printf("ratio (cycle / top): %.2f  %s\n", cycle / top, cycle < top ? "(goal met)" : "(goal missed)");
    return 0;
}
