#include "AndroidManager.h"

#include "AdbDownload.h"
#include "FileActions.h"
#include "MainThread.h"
#include "PhoneTools.h"
#include "Process.h"
#include "Published.h"
#include "UsbWatch.h"

#include <QPointer>
#include <QTimer>

#include <cerrno>

bool AndroidDevice::wireless() const
{
    return serial.contains(u':') || serial.contains(QLatin1String("._adb-tls-connect"));
}

AndroidManager::Output AndroidManager::run(const QString& executable, const QStringList& arguments,
                                           const QMap<QString, QString>& env,
                                           std::optional<std::chrono::milliseconds> limit)
{
    Process::Options options;
    options.captureErr = true;
    options.extraEnv = env;
    if (limit)
        options.timeLimitMs = int(limit->count());
    Process::Result r = Process::run(executable, arguments, options);
    Output out;
    if (!r.started) {
        out.errData = qt_error_string(r.startError ? r.startError : ENOENT).toUtf8();
        return out;
    }
    out.status = r.exitStatus;
    out.data = std::move(r.out);
    out.errData = std::move(r.err);
    out.timedOut = r.timedOut;
    return out;
}

QString AndroidManager::lastLine(const Output& output)
{
    const QString joined = output.err() + u'\n' + output.text();
    const QStringList lines = joined.split(u'\n', Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        qsizetype begin = 0, end = it->size();
        while (begin < end && (it->at(begin) == u' ' || it->at(begin) == u'\t'))
            ++begin;
        while (end > begin && (it->at(end - 1) == u' ' || it->at(end - 1) == u'\t'))
            --end;
        if (end > begin)
            return it->mid(begin, end - begin);
    }
    return {};
}

AndroidManager::Timers AndroidManager::Timers::qt()
{
    Timers t;
    t.repeat = [](std::chrono::milliseconds interval, std::function<void()> tick) -> std::unique_ptr<QObject> {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(interval);
        QObject::connect(timer.get(), &QTimer::timeout, std::move(tick));
        timer->start();
        return timer;
    };
    t.later = [](std::chrono::milliseconds delay, std::function<void()> fn) {
        QTimer::singleShot(delay, QCoreApplication::instance(), std::move(fn));
    };
    return t;
}

AndroidManager::Services AndroidManager::Services::system()
{
    Services s;
    s.usbWatch = [] { return UsbWatch::open(); };
    s.reveal = [](const QStringList& paths) { FileActions::revealAll(paths); };
    s.openFolder = [](const QString& folder) { FileActions::showFolder(folder); };
    return s;
}

AndroidManager& AndroidManager::shared()
{
    // Created on first use on the main thread and kept for the life of the process.
    static AndroidManager* instance = new AndroidManager;
    return *instance;
}

AndroidManager::AndroidManager(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

AndroidManager::~AndroidManager() = default;

std::optional<AndroidDevice> AndroidManager::device() const
{
    if (!m_serial)
        return std::nullopt;
    for (const AndroidDevice& d : m_devices) {
        if (d.serial == *m_serial)
            return d;
    }
    return std::nullopt;
}

void AndroidManager::adbRun(const QStringList& arguments, bool device, std::function<void(const Output&)> then,
                            std::optional<std::chrono::milliseconds> limit)
{
    adbJob(device, [arguments, limit, then = std::move(then)](const AdbCall& adb) -> MainStep {
        return [out = adb.run(arguments, limit), then] { then(out); };
    });
}

AndroidManager::Output AndroidManager::AdbCall::run(const QStringList& arguments,
                                                    std::optional<std::chrono::milliseconds> limit) const
{
    return AndroidManager::run(tool, selector + arguments, {}, limit);
}

void AndroidManager::adbJob(bool device, std::function<MainStep(const AdbCall&)> job)
{
    if (!m_adb)
        return;
    // The tool and the phone are taken now: a later change of either does not
    // redirect a command already on its way.
    AdbCall call{*m_adb, {}};
    if (device && m_serial)
        call.selector << QStringLiteral("-s") << *m_serial;
    const QPointer<AndroidManager> self(this);
    PhoneTools::start([self, call = std::move(call), job = std::move(job)] {
        MainStep step = job(call);
        MainThread::post(self, [step = std::move(step)](AndroidManager*) {
            if (step)
                step();
        });
    });
}

void AndroidManager::setAdb(const std::optional<QString>& v)
{
    publish(this, m_adb, v, &AndroidManager::adbChanged);
}
void AndroidManager::setDevices(const QList<AndroidDevice>& v)
{
    publish(this, m_devices, v, &AndroidManager::devicesChanged);
}
void AndroidManager::setSerial(const std::optional<QString>& v)
{
    publish(this, m_serial, v, &AndroidManager::serialChanged);
}
void AndroidManager::setPath(const QString& v)
{
    publish(this, m_path, v, &AndroidManager::pathChanged);
}
void AndroidManager::setFiles(const QList<AndroidFile>& v)
{
    publish(this, m_files, v, &AndroidManager::filesChanged);
}
void AndroidManager::setListing(bool v)
{
    publish(this, m_listing, v, &AndroidManager::listingChanged);
}
void AndroidManager::setPackages(const QStringList& v)
{
    publish(this, m_packages, v, &AndroidManager::packagesChanged);
}
void AndroidManager::setBusy(const std::optional<QString>& v)
{
    publish(this, m_busy, v, &AndroidManager::busyChanged);
}
void AndroidManager::setMessage(const std::optional<Message>& v)
{
    publish(this, m_message, v, &AndroidManager::messageChanged);
}
void AndroidManager::setDownloading(bool v)
{
    publish(this, m_downloading, v, &AndroidManager::downloadingChanged);
}
void AndroidManager::setShortcuts(const QList<AndroidShortcut>& v)
{
    publish(this, m_shortcuts, v, &AndroidManager::shortcutsChanged);
}
void AndroidManager::setWirelessPhones(const QList<WirelessPhone>& v)
{
    publish(this, m_wirelessPhones, v, &AndroidManager::wirelessPhonesChanged);
}
void AndroidManager::setSearching(bool v)
{
    publish(this, m_searching, v, &AndroidManager::searchingChanged);
}
void AndroidManager::setSearched(bool v)
{
    publish(this, m_searched, v, &AndroidManager::searchedChanged);
}
void AndroidManager::setLook(const std::optional<AndroidLook>& v)
{
    publish(this, m_look, v, &AndroidManager::lookChanged);
}
void AndroidManager::setUsbPhones(const QStringList& v)
{
    publish(this, m_usbPhones, v, &AndroidManager::usbPhonesChanged);
}

void AndroidManager::setInfo(const std::optional<AndroidInfo>& v)
{
    // The figures have no equality of their own: every load is a new reading, but
    // "still none" is no change.
    if (!m_info && !v)
        return;
    m_info = v;
    emit infoChanged();
}
