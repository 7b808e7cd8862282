// Device discovery and selection: the device list, the USB watch, the poll while a
// phone awaits the user's permission, and loading the selected phone's data.
#include "AndroidManager.h"

#include "AdbText.h"
#include "Localization.h"
#include "MainThread.h"
#include "PhoneTools.h"
#include "UsbRegistry.h"
#include "UsbWatch.h"

#include <QPointer>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

constexpr auto pollInterval = 2000ms;
// A phone that was just plugged in is often listed only a moment later.
constexpr auto settleDelay = 1500ms;

bool awaitsPermission(const AndroidDevice& d)
{
    return d.state == QLatin1String("unauthorized") || d.state == QLatin1String("authorizing");
}

// A serial the phone reports for itself is one word of printable characters.
bool plausibleSerial(const QString& s)
{
    return !s.isEmpty() && std::none_of(s.cbegin(), s.cend(), [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control;
    });
}

} // namespace

const QSet<int>& AndroidManager::androidVendors()
{
    static const QSet<int> vendors{0x18D1, 0x04E8, 0x2717, 0x12D1, 0x22D9, 0x2A70, 0x2D95,
                                   0x339B, 0x2A45, 0x22B8, 0x0FCE, 0x1004, 0x19D2};
    return vendors;
}

QList<AndroidDevice> AndroidManager::parseDevices(const QString& listing)
{
    QStringList lines = listing.split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst(); // the heading, whatever it says
    QList<AndroidDevice> found;
    for (const QString& line : std::as_const(lines)) {
        const QStringList w = AdbText::words(line);
        if (w.size() < 2 || w.first().startsWith(u'*'))
            continue;
        AndroidDevice d{w[0], w[1], w[0]};
        // Debian's adb lists a phone this user may not open as "no permissions
        // (missing udev rules? …)": two words of state.
        if (w.size() >= 3 && w[1] == u"no" && w[2].startsWith(QLatin1String("permissions")))
            d.state = AndroidDevice::noPermissions();
        for (const QString& word : w) {
            if (word.startsWith(QLatin1String("model:"))) {
                d.model = word.mid(6).replace(u'_', u' ');
                break;
            }
        }
        found.append(d);
    }
    return found;
}

QString AndroidManager::serviceSerial(const QString& serviceName)
{
    return WirelessPhone::serialOf(serviceName.section(u'.', 0, 0));
}

QStringList AndroidManager::usbAndroidPhones()
{
    QStringList names;
    for (const UsbRegistry::Device& d : UsbRegistry::devices()) {
        if (!d.vendorId || !androidVendors().contains(*d.vendorId))
            continue;
        names.append(d.product && !d.product->isEmpty() ? *d.product : L("安卓手机"));
    }
    return names;
}

void AndroidManager::start()
{
    setAdb(findADB());
    refreshDevices();
    if (m_usbWatch)
        return;
    m_usbWatch = m_services.usbWatch ? m_services.usbWatch() : nullptr;
    if (!m_usbWatch)
        return; // no watch, and so no poll: the list is refreshed at each start
    connect(m_usbWatch.get(), &UsbWatch::changed, this, &AndroidManager::usbChanged);
}

void AndroidManager::stop()
{
    m_timer.reset();
    m_usbWatch.reset();
}

void AndroidManager::usbChanged()
{
    // A phone plugged in by cable may be the one a network serial stands for: ask
    // again those that could not tell their hardware serial.
    for (const QString& serial : std::as_const(m_failedLookups))
        m_hardwareSerial.remove(serial);
    m_failedLookups.clear();
    refreshDevices();
    const QPointer<AndroidManager> self(this);
    m_services.timers.later(settleDelay, [self] {
        if (self)
            self->refreshDevices();
    });
}

void AndroidManager::poll(bool on)
{
    if (!on) {
        m_timer.reset();
        return;
    }
    if (m_timer)
        return;
    const QPointer<AndroidManager> self(this);
    m_timer = m_services.timers.repeat(pollInterval, [self] {
        if (self)
            self->refreshDevices();
    });
}

void AndroidManager::refreshDevices()
{
    if (!m_adb)
        return;
    const QString tool = *m_adb;
    const Limits limits = queryLimits();
    const QPointer<AndroidManager> self(this);
    PhoneTools::start([self, tool, limits] {
        Output out = run(tool, {QStringLiteral("devices"), QStringLiteral("-l")}, {}, limits);
        MainThread::post(self, [out = std::move(out)](AndroidManager* m) {
            // A listing that never finished says nothing about the phones: keep the
            // list (and with it the selection) as it was.
            if (out.stopped.isEmpty())
                m->applyDevices(out.text());
        });
    });
}

void AndroidManager::applyDevices(const QString& listing)
{
    const QList<AndroidDevice> list = dedupe(parseDevices(listing));
    setDevices(list);
    for (const AndroidDevice& d : list) {
        if (d.model != d.serial)
            m_knownModels.insert(d.serial, d.model);
    }
    poll(m_usbWatch && std::any_of(list.cbegin(), list.cend(), awaitsPermission));
    setUsbPhones(list.isEmpty() ? usbAndroidPhones() : QStringList());

    const bool listed = m_serial
        && std::any_of(list.cbegin(), list.cend(), [this](const AndroidDevice& d) { return d.serial == *m_serial; });
    if (!listed)
        setSerial(list.isEmpty() ? std::nullopt : std::optional<QString>(list.first().serial));

    loadSelected();
}

void AndroidManager::select(const QString& serial)
{
    const bool listed = std::any_of(m_devices.cbegin(), m_devices.cend(),
                                    [&serial](const AndroidDevice& d) { return d.serial == serial; });
    if (!listed)
        return;
    setSerial(serial);
    loadSelected();
}

void AndroidManager::loadSelected()
{
    const std::optional<AndroidDevice> selected = device();
    if (selected && selected->ready()) {
        if (m_loadedSerial != m_serial) {
            m_loadedSerial = m_serial;
            setPath(QStringLiteral("/sdcard"));
            loadAll();
        }
        return;
    }
    m_loadedSerial.reset();
    setInfo(std::nullopt);
}

QList<AndroidDevice> AndroidManager::dedupe(const QList<AndroidDevice>& devices)
{
    for (const AndroidDevice& d : devices) {
        if (d.serial.contains(u':') && d.ready() && !m_hardwareSerial.contains(d.serial))
            lookUpHardwareSerial(d.serial);
    }

    auto sortClass = [](const AndroidDevice& d) {
        if (d.serial.startsWith(QLatin1String("adb-")))
            return 2;
        return d.serial.contains(u':') ? 1 : 0;
    };
    QList<AndroidDevice> sorted = devices;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const AndroidDevice& a, const AndroidDevice& b) { return sortClass(a) < sortClass(b); });

    QSet<QString> seen;
    QList<AndroidDevice> kept;
    for (const AndroidDevice& d : std::as_const(sorted)) {
        const QString key = phoneKey(d.serial);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(d);
    }
    return kept;
}

QString AndroidManager::phoneKey(const QString& serial) const
{
    if (serial.startsWith(QLatin1String("adb-")))
        return serviceSerial(serial);
    if (serial.contains(u':'))
        return m_hardwareSerial.value(serial, serial);
    return serial;
}

void AndroidManager::lookUpHardwareSerial(const QString& serial)
{
    // The serial itself stands in until the phone answers, so one lookup is asked at a time.
    m_hardwareSerial.insert(serial, serial);
    if (!m_adb)
        return;
    const QString tool = *m_adb;
    const Limits limits = queryLimits();
    const QPointer<AndroidManager> self(this);
    PhoneTools::start([self, tool, serial, limits] {
        Output out =
            run(tool, {QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("getprop ro.serialno")},
                {}, limits);
        MainThread::post(self, [serial, out = std::move(out)](AndroidManager* m) {
            const QString answer = out.text().trimmed();
            if (out.status == 0 && !out.timedOut && plausibleSerial(answer)) {
                m->m_hardwareSerial.insert(serial, answer);
                m->refreshDevices();
            } else {
                m->m_failedLookups.insert(serial);
            }
        });
    });
}

void AndroidManager::loadAll()
{
    loadInfo();
    loadShortcuts();
    list(m_path);
    loadPackages();
}
