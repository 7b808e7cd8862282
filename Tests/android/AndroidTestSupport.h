#pragma once

#include "AndroidManager.h"
#include "EnvScope.h"
#include "FakeAdb.h"
#include "FakeUsbWatch.h"
#include "Fixture.h"
#include "PhoneTools.h"

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// Reaches the manager's private command channel and de-duplication.
class AndroidManagerProbe {
public:
    static void adbRun(AndroidManager& m, const QStringList& args, bool device,
                       std::function<void(const AndroidManager::Output&)> then)
    {
        m.adbRun(args, device, std::move(then));
    }
    static QList<AndroidDevice> dedupe(AndroidManager& m, const QList<AndroidDevice>& list) { return m.dedupe(list); }
    static void poll(AndroidManager& m, bool on) { m.poll(on); }
};

// The names of a folder's entries, in their order.
inline QStringList names(const QList<AndroidFile>& files)
{
    QStringList n;
    for (const AndroidFile& f : files)
        n.append(f.name);
    return n;
}
inline QStringList names(const AndroidListing& files)
{
    return names(files.toList());
}

// Timers the test fires by hand.
class FakeTimers {
public:
    struct Repeating {
        std::chrono::milliseconds interval;
        std::function<void()> tick;
    };

    AndroidManager::Timers timers()
    {
        AndroidManager::Timers t;
        t.repeat = [this](std::chrono::milliseconds interval, std::function<void()> tick) -> std::unique_ptr<QObject> {
            auto handle = std::make_unique<QObject>();
            auto* raw = handle.get();
            m_repeating.emplace_back(raw, Repeating{interval, std::move(tick)});
            QObject::connect(raw, &QObject::destroyed, [this, raw] {
                std::erase_if(m_repeating, [raw](const auto& r) { return r.first == raw; });
            });
            return handle;
        };
        t.later = [this](std::chrono::milliseconds delay, std::function<void()> fn) {
            m_later.emplace_back(delay, std::move(fn));
        };
        return t;
    }

    int repeating() const { return int(m_repeating.size()); }
    std::chrono::milliseconds interval() const { return m_repeating.front().second.interval; }
    void tick()
    {
        for (auto& r : std::vector(m_repeating))
            r.second.tick();
    }
    const std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>>& later() const { return m_later; }
    void fireLater()
    {
        auto pending = std::move(m_later);
        m_later.clear();
        for (auto& [delay, fn] : pending)
            fn();
    }

private:
    std::vector<std::pair<QObject*, Repeating>> m_repeating;
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> m_later;
};

// A fake world for the manager: a fixture home and system root with fake-adb as
// the distribution's adb, hand-fired timers and a hand-driven USB watch.
struct AndroidWorld {
    Fixture fixture;
    FakeAdb adb;
    FakeTimers timers;
    FakeUsbWatch* usb = nullptr; // the open watch, while there is one
    bool usbAvailable = true;
    // What the manager showed in the file manager, and its clock.
    QList<QStringList> revealed;
    QStringList opened;
    QDateTime now = QDateTime(QDate(2024, 1, 5), QTime(10, 20, 30));
    // The waits the manager asked for, which pass at once unless held: a held wait
    // lasts until the test lets it go, so a test can act while the work is mid-way.
    struct Sleeps {
        std::mutex lock;
        std::condition_variable released;
        bool held = false;
        std::vector<std::chrono::milliseconds> taken;
    };
    std::shared_ptr<Sleeps> sleeps = std::make_shared<Sleeps>();
    // The clock the phone tools' time limits are measured on: it moves only when
    // the test moves it (advance), so no limit passes by the machine being slow.
    std::shared_ptr<std::atomic<qint64>> clockMs = std::make_shared<std::atomic<qint64>>(0);
    std::unique_ptr<AndroidManager> manager;

    explicit AndroidWorld(std::chrono::milliseconds queryLimit = AndroidManager::queryLimit,
                          AndroidManager::TransferLimit transfers = {})
    {
        Fixture::mkdir(fixture.inRoot("/usr/bin"));
        Fixture::symlink(FakeAdb::program(), adbPath());
        AndroidManager::Services services;
        services.timers = timers.timers();
        services.usbWatch = [this]() -> std::unique_ptr<UsbWatch> {
            if (!usbAvailable)
                return nullptr;
            auto watch = std::make_unique<FakeUsbWatch>();
            usb = watch.get();
            QObject::connect(watch.get(), &QObject::destroyed, [this] { usb = nullptr; });
            return watch;
        };
        services.queryLimit = queryLimit;
        services.transfers = transfers;
        services.reveal = [this](const QStringList& paths) { revealed.append(paths); };
        services.openFolder = [this](const QString& folder) { opened.append(folder); };
        services.now = [this] { return now; };
        services.clock = [clock = clockMs] { return std::chrono::milliseconds(clock->load()); };
        services.sleep = [sleeps = sleeps](std::chrono::milliseconds d) {
            std::unique_lock guard(sleeps->lock);
            sleeps->taken.push_back(d);
            sleeps->released.wait(guard, [&sleeps] { return !sleeps->held; });
        };
        manager = std::make_unique<AndroidManager>(std::move(services));
    }

    ~AndroidWorld()
    {
        holdSleeps(false);
        manager.reset();
        settle();
    }

    QString adbPath() const { return fixture.inRoot("/usr/bin/adb"); }

    void advance(std::chrono::milliseconds by) { *clockMs += by.count(); }

    void holdSleeps(bool held)
    {
        {
            const std::lock_guard guard(sleeps->lock);
            sleeps->held = held;
        }
        sleeps->released.notify_all();
    }

    std::vector<std::chrono::milliseconds> slept() const
    {
        const std::lock_guard guard(sleeps->lock);
        return sleeps->taken;
    }

    // Lets every phone tool finish and delivers the results.
    static void settle()
    {
        PhoneTools::pool().waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // A ready phone with the serial, selected, and the tool known.
    void readyPhone(const QString& serial = QStringLiteral("R58M"), const QString& model = QStringLiteral("Pixel 7"))
    {
        manager->setAdb(adbPath());
        manager->setDevices({{serial, QStringLiteral("device"), model}});
        manager->setSerial(serial);
    }

    // The vector sent to the phone after its device selector.
    static QStringList onPhone(const QStringList& args, const QString& serial = QStringLiteral("R58M"))
    {
        return QStringList{QStringLiteral("-s"), serial} + args;
    }

    void listing(const QByteArray& lines)
    {
        adb.answer({"devices", "-l"}, {QByteArray("List of devices attached\n") + lines});
    }
};
