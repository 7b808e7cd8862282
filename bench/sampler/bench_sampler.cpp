// CPU time of the monitor's steady cycle against top's own steady cycle, both on
// this machine's real /proc and /sys and both one second apart.
//
// Ours: after a first reading (which sets the counters and learns the sensor
// files), CYCLES readings one second apart, each with the per-application pass
// (the process table and the running-application list), as every second cycle of
// the monitor does; the mean of the monitor's alternating cycles is printed too.
// Top's: `top -b -d 1 -n CYCLES+1` minus `top -b -d 1 -n 1`, divided by CYCLES, so
// its start (exec, libraries, its first double read) is left out as ours is.
// Each round prints one figure of each; the summary gives the range over rounds.
#include "CpuTime.h"
#include "RunningAppList.h"
#include "Sampler.h"
#include "WindowList.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

double topCpu(int cycles)
{
    const std::string n = std::to_string(cycles);
    const char* argv[] = {"top", "-b", "-d", "1", "-n", n.c_str(), nullptr};
    return CpuTime::child("/usr/bin/top", argv);
}

struct Range {
    std::vector<double> values;
    double low() const { return *std::min_element(values.begin(), values.end()); }
    double high() const { return *std::max_element(values.begin(), values.end()); }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    Sampler sampler;
    // As in the application: window owners are the regular applications.
    RunningAppList::setWindowOwners(&WindowList::owners);
    auto apps = RunningAppList::system();
    apps->listFrom(*sampler.snapshot(true).processes);

    Range heavy, light, top, ratio;
    size_t processes = 0, listed = 0;
    for (int round = 0; round < rounds; ++round) {
        double withProcesses = 0, without = 0;
        for (int i = 0; i < cycles; ++i) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            double before = CpuTime::self();
            const Sampler::Snapshot s = sampler.snapshot(true);
            listed = size_t(apps->listFrom(*s.processes).size());
            withProcesses += CpuTime::self() - before;
            processes = size_t(s.processes->size());
            before = CpuTime::self();
            sampler.snapshot(false);
            without += CpuTime::self() - before;
        }
        heavy.values.push_back(withProcesses / cycles);
        light.values.push_back((withProcesses + without) / (2.0 * cycles));
        const double one = topCpu(1);
        const double many = topCpu(cycles + 1);
        if (one < 0 || many < 0) {
            std::printf("top could not be started\n");
            return 1;
        }
        top.values.push_back(std::max(1e-9, many - one) / cycles);
        ratio.values.push_back(heavy.values.back() / top.values.back());
        std::printf(
            "round %d: ours %.3f ms (with processes), %.3f ms (monitor mean); top %.3f ms per cycle; ratio %.2f\n",
            round + 1, heavy.values.back() * 1000, light.values.back() * 1000, top.values.back() * 1000,
            ratio.values.back());
    }

    const Sampler::Snapshot last = sampler.snapshot(false);
    std::printf("live: cpu %.1f%%, memory used %llu MB, up %.0f B/s, down %.0f B/s, temperature %s\n", last.cpu * 100,
                (unsigned long long)(last.memoryUsed >> 20), last.up, last.down,
                last.temperature ? QByteArray::number(*last.temperature).constData() : "absent");
    std::printf("processes read per cycle: %zu, applications listed: %zu\n", processes, listed);
    std::printf("cycle with processes and applications: %.3f–%.3f ms CPU\n", heavy.low() * 1000, heavy.high() * 1000);
    std::printf("monitor cycle, mean of both kinds:     %.3f–%.3f ms CPU\n", light.low() * 1000, light.high() * 1000);
    std::printf("top -b -d 1, one steady cycle:         %.3f–%.3f ms CPU\n", top.low() * 1000, top.high() * 1000);
    std::printf("ratio per round (cycle with processes / top): %.2f–%.2f  (goal at most 0.5)\n", ratio.low(),
                ratio.high());
    return 0;
}
