#include "AndroidManager.h"

#include "AdbDownload.h"
#include "DirWalker.h"
#include "FileActions.h"
#include "Localization.h"
#include "MainThread.h"
#include "PhoneTools.h"
#include "Process.h"
#include "Published.h"
#include "UsbWatch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <cerrno>

#include <sys/stat.h>

bool AndroidDevice::wireless() const
{
    return serial.contains(u':') || serial.contains(QLatin1String("._adb-tls-connect"));
}

namespace {

// Reads one stream of an answer within the bounds, keeping what came before the
// bound that was passed.
class BoundedStream {
public:
    // Keeps what it takes in `sink`, or hands it on to `pass` when that is set.
    BoundedStream(QByteArray& sink, bool binary, std::function<void(QByteArrayView)> pass = {})
        : m_sink(sink)
        , m_binary(binary)
        , m_pass(std::move(pass))
    {
    }

    // False once a bound is passed. Of text, what is kept (or handed on) then ends
    // with the last whole line before the bound, however the answer was cut into
    // pieces: pieces handed on before may end in the line that was cut, which the
    // receiver then drops. Of binary data, the bytes up to the bound.
    bool take(QByteArrayView piece)
    {
        if (m_over)
            return false;
        const qsizetype room = AndroidManager::maxAnswerBytes - m_count;
        if (m_binary) {
            if (piece.size() > room) {
                keep(piece.first(room));
                m_over = Bound::bytes;
                return false;
            }
            keep(piece);
            return true;
        }
        for (qsizetype i = 0; i < piece.size(); ++i) {
            std::optional<Bound> passed;
            if (i >= room)
                passed = Bound::bytes;
            else if (piece[i] != '\n')
                passed = ++m_line > AndroidManager::maxLineBytes ? std::optional(Bound::line) : std::nullopt;
            else if (++m_rows > AndroidManager::maxAnswerRows)
                passed = Bound::rows;
            else {
                m_line = 0;
                m_lineStart = m_count + i + 1;
            }
            if (passed) {
                if (m_pass) {
                    keep(piece.first(std::max<qsizetype>(m_lineStart - m_count, 0)));
                } else {
                    m_sink.append(piece.data(), i);
                    m_sink.truncate(m_lineStart);
                }
                m_over = passed;
                return false;
            }
        }
        keep(piece);
        return true;
    }

    // Why the read stopped, or "".
    QString reason() const
    {
        switch (m_over.value_or(Bound::bytes)) {
        case Bound::bytes: return L("手机的回答超过 {0} MB，已停止读取", AndroidManager::maxAnswerBytes >> 20);
        case Bound::rows: return L("手机的回答超过 {0} 行，已停止读取", Count(AndroidManager::maxAnswerRows));
        case Bound::line: return L("手机的回答里有一行超过 {0} 字节，已停止读取", AndroidManager::maxLineBytes);
        }
        return {};
    }
    bool over() const { return m_over.has_value(); }
    // For data that went elsewhere (a file) and passed the size bound there.
    void tooLarge() { m_over = Bound::bytes; }
    // The bytes taken so far.
    qint64 count() const { return m_count; }

private:
    void keep(QByteArrayView piece)
    {
        if (m_pass)
            m_pass(piece);
        else
            m_sink.append(piece.data(), piece.size());
        m_count += piece.size();
    }

    enum class Bound { bytes, rows, line };
    QByteArray& m_sink;
    bool m_binary;
    std::function<void(QByteArrayView)> m_pass;
    qint64 m_count = 0;
    qint64 m_rows = 0;
    qint64 m_line = 0;
    qsizetype m_lineStart = 0; // where the line being read begins in the answer
    std::optional<Bound> m_over;
};

} // namespace

qint64 AndroidManager::localBytes(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode))
        return qint64(st.st_size);
    qint64 total = 0;
    DirWalker::walk(path, [&total](const DirWalker::Entry& e) {
        if (e.isFile()) {
            if (const struct stat* s = e.stat())
                total += qint64(s->st_size);
        }
        return DirWalker::Action::Continue;
    });
    return total;
}

namespace {

qint64 elapsedSeconds(std::chrono::milliseconds elapsed)
{
    return std::max<qint64>(1, (elapsed.count() + 500) / 1000);
}

} // namespace

std::chrono::milliseconds AndroidManager::TransferLimit::expiry(std::chrono::milliseconds lastGrowth) const
{
    using std::chrono::milliseconds;
    const qint64 rate = std::max<qint64>(slowestBytesPerSecond, 1);
    const milliseconds moving(bytes / rate * 1000 + (bytes % rate) * 1000 / rate);
    return std::max(base + moving, lastGrowth + stall);
}

AndroidManager::Output AndroidManager::run(const QString& executable, const QStringList& arguments,
                                           const QMap<QString, QString>& env,
                                           std::optional<std::chrono::milliseconds> limit)
{
    Limits limits;
    limits.time = limit;
    return run(executable, arguments, env, limits);
}

AndroidManager::Output AndroidManager::run(const QString& executable, const QStringList& arguments,
                                           const QMap<QString, QString>& env, const Limits& limits)
{
    Output out;
    BoundedStream stdoutStream(out.data, limits.binary, limits.onOut);
    // Standard error is read for the failure message only: its size is what counts.
    BoundedStream stderrStream(out.errData, true);
    // Time since the start, on the limits' clock.
    QElapsedTimer steady;
    steady.start();
    const std::chrono::milliseconds started = limits.clock ? limits.clock() : std::chrono::milliseconds(0);
    const auto elapsed = [&] {
        return limits.clock ? limits.clock() - started : std::chrono::milliseconds(steady.elapsed());
    };
    // The transfer's clock: the local side's size and when it last grew.
    qint64 seen = -1;
    std::chrono::milliseconds grew{0};
    bool expired = false;

    Process::Options options;
    options.captureErr = true;
    options.extraEnv = env;
    // On the system's clock the runner itself keeps the time limit; on another the
    // limit is looked at as the other limits are, often enough to follow a test.
    if (limits.time && !limits.clock)
        options.timeLimitMs = int(limits.time->count());
    if (limits.clock)
        options.checkMs = 10;
    options.outFd = limits.outFd;
    if (limits.outFd < 0)
        options.onOut = [&stdoutStream](QByteArrayView piece) { stdoutStream.take(piece); };
    options.onErr = [&stderrStream](QByteArrayView piece) { stderrStream.take(piece); };
    options.keepWaiting = [&] {
        if (stdoutStream.over() || stderrStream.over())
            return false;
        if (limits.outFd >= 0) {
            // Data that goes straight into a file is bounded by the file's size.
            struct stat st {};
            if (::fstat(limits.outFd, &st) == 0 && st.st_size > maxAnswerBytes) {
                stdoutStream.tooLarge();
                return false;
            }
        }
        const std::chrono::milliseconds now = elapsed();
        if (limits.clock && limits.time && now >= *limits.time) {
            expired = true;
            return false;
        }
        if (!limits.transfer)
            return true;
        // The local side, or else the answer itself as it arrives.
        const qint64 size =
            limits.transfer->growing.isEmpty() ? stdoutStream.count() : localBytes(limits.transfer->growing);
        if (size > seen) {
            if (seen >= 0)
                grew = now;
            seen = size;
        }
        expired = now >= limits.transfer->expiry(grew);
        return !expired;
    };
    Process::Result r = Process::run(executable, arguments, options);
    if (!r.started) {
        out.errData = qt_error_string(r.startError ? r.startError : ENOENT).toUtf8();
        return out;
    }
    out.status = r.exitStatus;
    if (limits.outFd < 0 && !r.out.isEmpty())
        stdoutStream.take(r.out);
    out.timedOut = r.timedOut || expired;
    if (stdoutStream.over())
        out.stopped = stdoutStream.reason();
    else if (stderrStream.over())
        out.stopped = stderrStream.reason();
    else if (out.timedOut)
        out.stopped = L("手机超过 {0} 秒没有完成，已停止", elapsedSeconds(elapsed()));
    return out;
}

QString AndroidManager::lastLine(const Output& output)
{
    if (!output.stopped.isEmpty())
        return output.stopped;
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

AndroidManager::Limits AndroidManager::queryLimits() const
{
    Limits limits;
    limits.time = m_services.queryLimit;
    limits.clock = m_services.clock;
    return limits;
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
    // The tool is looked for at once, a few file checks: the page built next is
    // then built for the tool it will show, not redone when it comes on screen and
    // the discovery finds the tool.
    static AndroidManager* instance = [] {
        auto* manager = new AndroidManager;
        manager->setAdb(findADB());
        return manager;
    }();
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

AndroidManager::TransferLimit AndroidManager::transfer(qint64 bytes, const QString& growing) const
{
    TransferLimit limit = m_services.transfers;
    limit.bytes = bytes;
    limit.growing = growing;
    return limit;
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

AndroidManager::Output AndroidManager::AdbCall::run(const QStringList& arguments, const Limits& limits) const
{
    return AndroidManager::run(tool, selector + arguments, {}, limits);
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
    const std::optional<quint64> phone = device ? std::optional<quint64>(m_phone) : std::nullopt;
    const QPointer<AndroidManager> self(this);
    PhoneTools::start([self, phone, call = std::move(call), job = std::move(job)] {
        MainStep step = job(call);
        MainThread::post(self, [phone, step = std::move(step)](AndroidManager* m) {
            // An answer of the phone that was selected when it was asked: another
            // phone's files, figures or outcome must not show under this one.
            if (step && (!phone || *phone == m->m_phone))
                step();
        });
    });
}

void AndroidManager::postForPhone(quint64 phone, MainStep step)
{
    MainThread::post(QPointer<AndroidManager>(this), [phone, step = std::move(step)](AndroidManager* m) {
        if (phone == m->m_phone)
            step();
    });
}

void AndroidManager::setDevices(const QList<AndroidDevice>& v)
{
    publish(this, m_devices, v, &AndroidManager::devicesChanged);
}
void AndroidManager::setSerial(const std::optional<QString>& v)
{
    if (m_serial == v)
        return;
    const bool hadPhone = m_serial.has_value();
    m_serial = v;
    ++m_phone;
    m_loadedSerial.reset();
    setInfo(std::nullopt);
    setFiles({});
    setListing(false);
    setShortcuts({});
    setPackages({});
    setLook(std::nullopt);
    if (hadPhone) {
        // What was running and what it ended in were the previous phone's.
        setBusy(std::nullopt);
        setMessage(std::nullopt);
    }
    emit serialChanged();
}

void AndroidManager::setAdb(const std::optional<QString>& v)
{
    if (m_adb != v)
        publish(this, m_wirelessTooOld, false, &AndroidManager::wirelessTooOldChanged);
    publish(this, m_adb, v, &AndroidManager::adbChanged);
}
void AndroidManager::setPath(const QString& v)
{
    publish(this, m_path, v, &AndroidManager::pathChanged);
}
void AndroidManager::setFiles(const AndroidListing& v)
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
