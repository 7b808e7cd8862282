// CPU time of one monitor cycle that includes the per-application pass (a sampler
// reading with processes plus the running-application list), measured on this
// machine's real /proc and /sys, against the CPU time of one `top -b -n 1` run.
#include "CpuTime.h"
#include "RunningAppList.h"
#include "Sampler.h"
#include "WindowList.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// CPU time of one child run of top.
double topCpu()
{
    const char* argv[] = {"top", "-b", "-n", "1", nullptr};
    return CpuTime::child("/usr/bin/top", argv);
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

    const double before = CpuTime::self();
    size_t processes = 0, listed = 0;
    // As the monitor's cycle does: the application list reuses the reading's processes.
    for (int i = 0; i < rounds; ++i) {
        const Sampler::Snapshot s = sampler.snapshot(true);
        processes += s.processes->size();
        listed += size_t(apps->listFrom(*s.processes).size());
    }
    const double cycle = (CpuTime::self() - before) / rounds;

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
    std::printf(
        "live: cpu %.1f%%, memory used %llu MB, pressure %d, up %.0f B/s, down %.0f B/s, disk %lld of %lld GB free, temperature %s\n",
        last.cpu * 100, (unsigned long long)(last.memoryUsed >> 20), last.pressure, last.up, last.down,
        (long long)(last.diskFree / 1000000000), (long long)(last.diskTotal / 1000000000),
        last.temperature ? QByteArray::number(*last.temperature).constData() : "absent");
    for (const Sampler::Interface& i : Sampler::readInterfaces())
        std::printf("interface %s = %s\n", qPrintable(i.name), qPrintable(i.kernelName));
    std::printf("processes read per cycle: %zu, applications listed: %zu\n", processes / size_t(rounds),
                listed / size_t(rounds));
    std::printf("sampler cycle with applications: %.3f ms CPU\n", cycle * 1000);
    std::printf("top -b -n 1:                     %.3f ms CPU\n", top * 1000);
    std::printf("ratio (cycle / top): %.2f  %s\n", cycle / top, cycle < top ? "(goal met)" : "(goal missed)");
    return 0;
}
