// Feeds mutated device data to the HID++ client's readers: report descriptors, the
// resolution lists of the adjustable-DPI feature, and whole replies from a device that
// answers every request with damaged reports. Meant to run under the sanitizers; it
// also checks the time and size bounds of the readers.
#include "HIDPPChannel.h"
#include "HidDevice.h"
#include "HidReportDescriptor.h"
#include "LogitechMouse.h"
#include "PreferenceDomain.h"
#include "Task.h"
#include "VirtualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <random>

namespace {

std::mt19937 rng(20241);

int below(int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

QByteArray mutate(QByteArray b)
{
    const int edits = 1 + below(4);
    for (int i = 0; i < edits; ++i) {
        switch (below(5)) {
        case 0:
            if (!b.isEmpty())
                b[below(int(b.size()))] = char(below(256));
            break;
        case 1: b.insert(below(int(b.size()) + 1), char(below(256))); break;
        case 2:
            if (!b.isEmpty())
                b.remove(below(int(b.size())), 1);
            break;
        case 3: b.truncate(below(int(b.size()) + 1)); break;
        case 4:
            if (!b.isEmpty()) {
                const int at = below(int(b.size()));
                b.append(b.mid(at, below(8)));
            }
            break;
        }
    }
    return b;
}

// A device that answers each request with a damaged reply: the right key or a near one,
// any length, any identifier, sometimes an error or nothing.
class HostileDevice final : public HidDevice {
public:
    explicit HostileDevice(TimerSource& timers)
        : m_timers(timers)
    {
    }
    void setReportHandler(ReportHandler h) override { m_handler = std::move(h); }
    bool send(const QByteArray& report) override
    {
        if (m_closed || below(20) == 0)
            return false;
        const int replies = below(3);
        for (int i = 0; i < replies; ++i) {
            QByteArray r = report.left(4);
            r.resize(4 + below(40), '\0');
            for (qsizetype k = 4; k < r.size(); ++k)
                r[k] = char(below(256));
            if (below(4) == 0)
                r = mutate(r);
            if (below(8) == 0 && r.size() > 2)
                r[2] = char(0xFF);
            m_timers.after(below(1500), [this, r] {
                if (!m_closed && m_handler)
                    m_handler(r);
            });
        }
        return true;
    }
    void close() override { m_closed = true; }

private:
    TimerSource& m_timers;
    ReportHandler m_handler;
    bool m_closed = false;
};

Task<> exercise(std::shared_ptr<LogitechMouse> mouse, bool& done)
{
    co_await mouse->load();
    co_await mouse->refresh();
    co_await mouse->setDPI(below(70000));
    co_await mouse->setRate(below(9000) - 100);
    done = true;
}

bool fail(const char* what)
{
    std::fprintf(stderr, "FAILED: %s\n", what);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    bool ok = true;

    // Report descriptors: mutations of a receiver's and a mouse's.
    const QByteArray seeds[] = {
        QByteArray::fromHex("0600ff0901a10185107508950615002 6ff000901810009019100c0"
                            "0600ff0902a10185117508951315002 6ff000902810009029100c0"),
        QByteArray::fromHex("05010902a1018502 0901a1000509190129101500250195107501 8102c0c0"),
    };
    QElapsedTimer timer;
    timer.start();
    qint64 worst = 0;
    for (int i = 0; i < rounds * 10; ++i) {
        QElapsedTimer one;
        one.start();
        HidReportDescriptor::applicationCollections(mutate(seeds[i % 2]));
        worst = std::max(worst, one.nsecsElapsed());
    }
    const QByteArray big(1 << 20, '\xa4'); // 1 MB of pushes
    QElapsedTimer bigTimer;
    bigTimer.start();
    if (!HidReportDescriptor::applicationCollections(big).isEmpty() || bigTimer.elapsed() > 100)
        ok = fail("a 1 MB descriptor is rejected at once");
    std::printf("descriptors: %d mutations in %lld ms, slowest %.1f us\n", rounds * 10, timer.elapsed(),
                worst / 1000.0);

    // Resolution lists: any 16-byte payload decodes into at most three ranges' worth.
    timer.restart();
    for (int i = 0; i < rounds * 10; ++i) {
        QByteArray payload(below(17), '\0');
        for (auto& c : payload)
            c = char(below(4) == 0 ? 0xE0 | below(32) : below(256));
        const QList<int> dpis = LogitechMouse::decodeDpiList(payload);
        if (dpis.size() > 3 * 65536)
            ok = fail("a resolution list stays bounded");
        for (int v : dpis)
            if (v < 0 || v > 0xFFFF + 0x1FFF)
                ok = fail("resolution values stay in range");
    }
    std::printf("resolution lists: %d payloads in %lld ms\n", rounds * 10, timer.elapsed());

    // Whole mice against a hostile device: every operation ends, nothing reads past a reply.
    timer.restart();
    PreferenceDomain& defaults = Defaults::standard();
    int mice = 0;
    for (int i = 0; i < rounds / 20 + 1; ++i) {
        VirtualClock clock;
        auto device = std::make_shared<HostileDevice>(clock);
        auto channel = std::make_shared<HIDPPChannel>(device, clock);
        auto mouse = std::make_shared<LogitechMouse>(channel, quint8(below(2) ? 0xFF : 1 + below(6)), defaults);
        bool done = false;
        spawn(exercise(mouse, done));
        for (int step = 0; !done && step < 10000; ++step)
            clock.advance(100);
        if (!done)
            ok = fail("every operation ends");
        if (mouse->battery() && (*mouse->battery() < 0 || *mouse->battery() > 255))
            ok = fail("a battery level is one byte");
        channel->close();
        ++mice;
    }
    defaults.setPersistentDomain({});
    std::printf("hostile devices: %d mice loaded, refreshed and changed in %lld ms\n", mice, timer.elapsed());
    std::printf(ok ? "ok\n" : "FAILED\n");
    return ok ? 0 : 1;
}
