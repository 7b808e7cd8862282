// Feeds mutated outside data to the hardware report's readers: system_profiler's
// JSON through the report model, and damaged kernel files and desktop entries
// through the profiler emulation and the application-icon lookup, in a private
// system root. Under the sanitizers it looks for faults; optimised it also checks
// that each mutated input is handled within 100 ms of processor time, and a 1 MB
// report (a hundred times a real one; the page builds it once per run, off the main
// thread) within 250 ms.
#include "DesktopEntries.h"
#include "HardwareInfo.h"
#include "SystemProfiler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <random>

namespace {

std::mt19937 rng(20251);

int below(int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

QByteArray mutate(QByteArray b)
{
    static const QByteArray tokens[] = {"{",    "}", "[",  "]",  "\"", ":", ",",     "1e308", "-1",
                                        "null", "x", "\n", "\\", "\0", "=", "proc ", " x ",   "[Desktop Entry]"};
    const int edits = 1 + below(6);
    for (int i = 0; i < edits; ++i) {
        const int at = below(int(b.size()) + 1);
        switch (below(6)) {
        case 0:
            if (!b.isEmpty())
                b[below(int(b.size()))] = char(below(256));
            break;
        case 1: b.insert(at, tokens[below(std::size(tokens))]); break;
        case 2: b.remove(at, below(16)); break;
        case 3: b.truncate(at); break;
        case 4: b.insert(at, b.mid(below(int(b.size()) + 1), below(64))); break;
        case 5: b.insert(at, QByteArray(below(2000), char(below(256)))); break;
        }
    }
    return b;
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A new file each time, as a package manager puts one in place, so readers that
// watch their folders see the change.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile::remove(path);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

qint64 slowest = 0;
int failures = 0;

// The processor time of this thread, which a busy machine does not inflate as it
// does the time on the clock.
qint64 cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Runs the work and counts a failure when it takes longer than the limit; returns
// the milliseconds it took.
qint64 timed(const char* what, qint64 limit, const std::function<void()>& work)
{
    const qint64 start = cpuMs();
    work();
    const qint64 ms = cpuMs() - start;
#ifndef __SANITIZE_ADDRESS__ // the sanitizers' own checks take most of the time
    if (ms > limit) {
        ++failures;
        std::fprintf(stderr, "%s took %lld ms\n", what, qint64(ms));
    }
#else
    (void)what;
    (void)limit;
#endif
    return ms;
}

constexpr qint64 mutatedLimit = 100;

// A report of about 1 MB: many volumes, displays and graphics cards.
QByteArray large()
{
    QByteArray volumes, screens;
    for (int i = 0; i < 4000; ++i) {
        volumes += QByteArray(i ? "," : "") + R"({"_name":"Volume )" + QByteArray::number(i)
            + R"(","mount_point":"/Volumes/V","free_space_in_bytes":1000,"size_in_bytes":2000,"physical_drive":{"device_name":"Disk","smart_status":"Verified"}})";
        screens += QByteArray(i ? "," : "")
            + R"({"_name":"Display","_spdisplays_pixels":"3840 x 2160","_spdisplays_resolution":"1920 x 1080"})";
    }
    return R"({"SPHardwareDataType":[{"chip_type":"X","number_processors":"proc 10:8:2"}],"SPDisplaysDataType":[{"sppci_model":"GPU","spdisplays_ndrvs":[)"
        + screens + R"(]}],"SPStorageDataType":[)" + volumes + "]}";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3000;

    QList<QByteArray> reports;
    for (const char* name : {"apple-silicon.json", "intel-two-gpus.json", "wrong-types.json"})
        reports << read(QStringLiteral(QUELDA_SOURCE_DIR "/Tests/monitor/profiler/") + QLatin1String(name));
    const QByteArray big = large();
    std::printf("large report: %lld bytes\n", qint64(big.size()));
    const qint64 largeMs = timed("large report", 250, [&] {
        HardwareInfo::build({big, "23C71", 14, 2, 1, "System", 1 << 30, 3600});
    });
    std::printf("large report built in %lld ms\n", largeMs);

    QTemporaryDir dir;
    qputenv("QUELDA_SYSTEM_ROOT", dir.filePath("root").toLocal8Bit());
    qputenv("HOME", dir.filePath("home").toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath("home/.local/share").toLocal8Bit());
    qputenv("XDG_DATA_DIRS", "/usr/share");
    const QString root = dir.filePath("root");
    QByteArray edid(128, '\0');
    edid.replace(0, 8, QByteArray("\x00\xff\xff\xff\xff\xff\xff\x00", 8));
    edid[57] = char(0xFC);
    edid.replace(59, 13, "Some Monitor\n");
    struct Seed {
        QString path;
        QByteArray bytes;
    };
    const QList<Seed> seeds{
        {root + "/proc/cpuinfo", "processor\t: 0\nmodel name\t: Example CPU\n"},
        {root + "/proc/meminfo", "MemTotal:       16081504 kB\n"},
        {root + "/sys/devices/cpu_core/cpus", "0-7\n"},
        {root + "/sys/devices/cpu_atom/cpus", "8-15\n"},
        {root + "/sys/devices/system/cpu/online", "0-15\n"},
        {root + "/sys/class/dmi/id/product_name", "Example Book\n"},
        {root + "/sys/class/drm/card0/device/vendor", "0x8086\n"},
        {root + "/sys/class/drm/card0/device/device", "0x9a49\n"},
        {root + "/sys/class/drm/card0/device/uevent", "DRIVER=i915\n"},
        {root + "/sys/class/drm/card0-eDP-1/status", "connected\n"},
        {root + "/sys/class/drm/card0-eDP-1/modes", "1920x1080\n"},
        {root + "/sys/class/drm/card0-eDP-1/edid", edid},
        {root + "/usr/share/misc/pci.ids", "8086  Intel Corporation\n\t9a49  Iris Xe Graphics\n"},
        {root + "/proc/self/mounts", "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/A\\040B vfat ro 0 0\n"},
        {root + "/sys/block/sda/device/model", "Disk\n"},
        {root + "/usr/share/applications/editor.desktop",
         "[Desktop Entry]\nType=Application\nIcon=editor\nStartupWMClass=Editor\nExec=env A=1 \"/opt/x/editor\" %F\n"},
    };
    for (const Seed& s : seeds)
        write(s.path, s.bytes);
    QDir().mkpath(root + "/media/A B");

    auto step = [](const char* what, const std::function<void()>& work) {
        slowest = std::max(slowest, timed(what, mutatedLimit, work));
    };
    for (int i = 0; i < rounds; ++i) {
        const QByteArray report = mutate(reports[below(int(reports.size()))]);
        step("report", [&] { HardwareInfo::build({report, mutate("23C71"), 14, 2, 1, "System", 1 << 30, 3600}); });
        const Seed& s = seeds[below(int(seeds.size()))];
        write(s.path, mutate(s.bytes));
        step("profiler", [] {
            SystemProfiler::run({"SPHardwareDataType", "SPDisplaysDataType", "SPStorageDataType", "-json"});
        });
        step("icons", [] { DesktopEntries::iconFor("Editor", "/opt/x/editor"); });
        write(s.path, s.bytes);
    }
    std::printf("%d rounds, slowest step %lld ms; %d over their bound\n", rounds, slowest, failures);
    return failures ? 1 : 0;
}
