/*
 * Answers whether a camera or the microphone is in use and turns a change of that answer into a
 * signal and a desktop notice. A poll on the main thread starts one reading on the pool, which
 * goes through the two device watches and names the capturing processes, and then comes back to
 * the main thread to be published. The static readers below do the raw work: a walk of /proc for
 * cameras, pactl's JSON for the sound server, and /proc/asound where no server answers. The
 * published state and the flag of a running check are touched on the main thread only, so they
 * need no lock.
 */
#include "PrivacyMonitor.h"

#include "CameraWatch.h"
#include "DirWalker.h"
#include "Localization.h"
#include "MainThread.h"
#include "MicrophoneWatch.h"
#include "Notifier.h"
#include "Pools.h"
#include "PreferenceDomain.h"
#include "ProcFiles.h"
#include "Roots.h"
#include "Tools.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unistd.h>

PrivacyMonitor& PrivacyMonitor::shared()
{
    // Never deleted here, so a reference handed out stays valid until the process ends.
    static PrivacyMonitor* instance = new PrivacyMonitor();
    return *instance;
}

PrivacyMonitor::PrivacyMonitor(std::shared_ptr<RunningAppList> runningApps, QObject* parent)
    : QObject(parent)
    , m_runningApps(runningApps ? std::move(runningApps) : RunningAppList::system())
    , m_camera(std::make_shared<CameraWatch>(&PrivacyMonitor::cameraInUse))
    , m_microphone(std::make_shared<MicrophoneWatch>())
{
}

// The desktop's notification service needs no permission; notices the user turned
// off in the desktop's settings are dropped by the service itself.
void PrivacyMonitor::requestNotificationPermission()
{
}

// A camera is in use when one of this user's processes holds a video device open.
bool PrivacyMonitor::cameraInUse()
{
    const uid_t me = ::getuid();
    bool found = false;
    char target[64];
    // The walk goes at most three levels deep: the process directory, its "fd" directory, and the
    // descriptors in it, whose link targets name the open files.
    DirWalker::walk(
        Roots::system(QStringLiteral("/proc")),
        [&](const DirWalker::Entry& e) {
            if (found)
                return DirWalker::Action::Stop;
            const std::string_view name = e.name();
            if (e.depth() == 1) {
                if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    return DirWalker::Action::SkipChildren;
                // Processes of other users are left out before their descriptors are looked at.
                const struct stat* st = e.stat();
                return st && S_ISDIR(st->st_mode) && st->st_uid == me ? DirWalker::Action::Continue
                                                                      : DirWalker::Action::SkipChildren;
            }
            if (e.depth() == 2)
                return name == "fd" ? DirWalker::Action::Continue : DirWalker::Action::SkipChildren;
            const std::string link(name);
            // The link is read relative to the open "fd" directory. readlinkat writes no
            // terminator, hence the byte kept free in the buffer; a target longer than the buffer
            // is cut, which does not matter to a test of its first characters. A descriptor closed
            // in the meantime gives -1 and is passed over.
            const ssize_t n = ::readlinkat(e.parentFd(), link.c_str(), target, sizeof target - 1);
            if (n > 0) {
                target[n] = 0;
                if (std::string_view(target, size_t(n)).starts_with("/dev/video"))
                    found = true;
            }
            return found ? DirWalker::Action::Stop : DirWalker::Action::Continue;
        },
        3);
    return found;
}

namespace {

// More than any real listing; a longer answer is not trusted.
constexpr qsizetype maxListing = 1 << 20;

// One pactl listing in JSON; empty when pactl is missing or no server answers.
QByteArray pactlList(const QString& what)
{
    Process::Options options;
    // A server that hangs must not hold the poll; a later poll asks again.
    options.timeLimitMs = 2000;
    const Process::Result r =
        Tools::run(QStringLiteral("/usr/bin/pactl"),
                   {QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("list"), what}, options);
    // Output of a run that failed or was cut off may be incomplete, so it is dropped whole and
    // reads as no answer.
    if (!r.started || r.timedOut || r.exitStatus != 0 || r.out.size() > maxListing)
        return {};
    return r.out;
}

// Absent and empty differ: "[]" gives an empty array, a server with nothing to list, while empty
// text, broken JSON or another JSON type gives nullopt, no usable answer. The callers fall back to
// ALSA only on the second.
std::optional<QJsonArray> jsonArray(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > maxListing)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    return doc.array();
}

// A process id as the server's properties hold it: decimal text (or a number).
qint32 pidOf(const QJsonValue& value)
{
    bool ok = false;
    qint64 id = 0;
    if (value.isString()) {
        id = value.toString().toLongLong(&ok);
    } else if (value.isDouble()) {
        const double d = value.toDouble();
        // The range is checked before the conversion, because casting a double outside the
        // target's range is undefined. 4242.0 passes, 12.5 and -1 do not.
        ok = d >= 1 && d <= std::numeric_limits<qint32>::max() && d == std::floor(d);
        id = ok ? qint64(d) : 0;
    }
    // 0 stands for "no process named", which the caller tests for; text such as "abc" ends here
    // too, through ok.
    return ok && id > 0 && id <= std::numeric_limits<qint32>::max() ? qint32(id) : 0;
}

// An object's index in a listing; -1 when it is not a whole number in range.
qint64 indexOf(const QJsonValue& value)
{
    // Indices are unsigned 32-bit numbers, so they are kept in 64 bits, where -1 cannot collide
    // with a real one.
    const double d = value.toDouble(-1);
    return value.isDouble() && d >= 0 && d <= 4294967295.0 && d == std::floor(d) ? qint64(d) : -1;
}

} // namespace

std::optional<PrivacyMonitor::Microphone> PrivacyMonitor::fromSoundServer(const QByteArray& sources,
                                                                          const QByteArray& outputs)
{
    const auto sourceList = jsonArray(sources);
    const auto outputList = jsonArray(outputs);
    if (!sourceList || !outputList)
        return std::nullopt;
    // Recording what a sink plays (a level meter, a screen recorder's sound) is no
    // use of the microphone: those sources are the sinks' monitors.
    QSet<qint64> monitors;
    // Collects the monitors first, so that the streams can be checked against the whole set. A
    // source counts as one by its name's ending or by its device class; either is enough.
    for (const QJsonValue& v : *sourceList) {
        const QJsonObject source = v.toObject();
        const qint64 index = indexOf(source.value(QLatin1String("index")));
        if (index < 0)
            continue;
        const QString name = source.value(QLatin1String("name")).toString();
        const QString deviceClass =
            source.value(QLatin1String("properties")).toObject().value(QLatin1String("device.class")).toString();
        if (name.endsWith(QLatin1String(".monitor")) || deviceClass == QLatin1String("monitor"))
            monitors.insert(index);
    }
    Microphone mic;
    // With source 3 a monitor and source 5 an input, a stream on 3 is skipped and a stream on 5
    // counts. A stream whose source is not in the listing counts as well, since only known
    // monitors are excluded.
    for (const QJsonValue& v : *outputList) {
        const QJsonObject output = v.toObject();
        const qint64 source = indexOf(output.value(QLatin1String("source")));
        // A corked stream is paused: it takes nothing from the input.
        if (source < 0 || monitors.contains(source) || output.value(QLatin1String("corked")).toBool(false))
            continue;
        // Set before the process id is looked at: a stream that names no process still means the
        // microphone is in use, just without an application to show.
        mic.inUse = true;
        const QJsonObject properties = output.value(QLatin1String("properties")).toObject();
        const qint32 pid = pidOf(properties.value(QLatin1String("application.process.id")));
        if (pid <= 0 || mic.pids.contains(pid))
            continue;
        // Each process is listed once, in stream order, and the name given by its first stream is
        // the one kept.
        mic.pids.append(pid);
        QString name = properties.value(QLatin1String("application.name")).toString().simplified();
        // The name is the client's own text, so its length is bounded. If the cut at 128 units
        // splits a surrogate pair, the leftover half is removed and 127 remain.
        if (name.size() > 128) {
            name.truncate(128);
            if (name.back().isHighSurrogate())
                name.chop(1);
        }
        if (!name.isEmpty())
            mic.clientNames.insert(pid, name);
    }
    return mic;
}

std::optional<PrivacyMonitor::Microphone> PrivacyMonitor::soundServerMicrophone()
{
    // Most of the time nothing records: the streams alone tell, and a server that
    // does not answer the first question is not asked the second.
    const QByteArray outputs = pactlList(QStringLiteral("source-outputs"));
    const auto streams = jsonArray(outputs);
    if (!streams)
        return std::nullopt;
    // An answer, not a failure: the caller must not go on to ALSA when the server says that
    // nothing records.
    if (streams->isEmpty())
        return Microphone{};
    return fromSoundServer(pactlList(QStringLiteral("sources")), outputs);
}

PrivacyMonitor::Microphone PrivacyMonitor::microphoneInUse()
{
    // The test is whether the server answered at all, not whether the microphone is in use. Each
    // of up to two pactl runs may take its full time limit, so this does not belong on the main
    // thread.
    if (auto server = soundServerMicrophone())
        return *server;
    return alsaCapture();
}

// Without a sound server an ALSA capture stream that runs is a recording; its owner
// process is the one capturing.
PrivacyMonitor::Microphone PrivacyMonitor::alsaCapture()
{
    Microphone mic;
    const QString asound = Roots::system(QStringLiteral("/proc/asound"));
    for (const QString& card : QDir(asound).entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString cardPath = asound + u'/' + card;
        for (const QString& pcm :
             QDir(cardPath).entryList({QStringLiteral("pcm*c")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString pcmPath = cardPath + u'/' + pcm;
            for (const QString& sub :
                 QDir(pcmPath).entryList({QStringLiteral("sub*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
                // The substream may vanish between the listing and this read; it is then skipped
                // like one that does not run.
                const auto status =
                    ProcFiles::read(Roots::logical(pcmPath + u'/' + sub + QStringLiteral("/status")), 4096);
                if (!status)
                    continue;
                bool running = false;
                qint32 owner = 0;
                // Lines have the form "owner_pid : 1234", with padding around the colon, so both
                // halves are trimmed. A line without a colon carries no key and is ignored.
                for (const QByteArray& line : status->split('\n')) {
                    const int colon = line.indexOf(':');
                    if (colon < 0)
                        continue;
                    const QByteArray key = line.left(colon).trimmed();
                    const QByteArray value = line.mid(colon + 1).trimmed();
                    if (key == "state")
                        running = value == "RUNNING";
                    else if (key == "owner_pid")
                        owner = value.toInt();
                }
                if (!running)
                    continue;
                // An owner that is missing or not a number leaves 0, and the stream then counts
                // without naming a process.
                mic.inUse = true;
                if (owner > 0 && !mic.pids.contains(owner))
                    mic.pids.append(owner);
            }
        }
    }
    return mic;
}

PrivacyMonitor::Reading PrivacyMonitor::read(RunningAppList& runningApps, const std::function<bool()>& camera,
                                             const std::function<Microphone()>& microphone)
{
    Reading r;
    r.camera = camera ? camera() : cameraInUse();
    const Microphone mic = microphone ? microphone() : microphoneInUse();
    r.mic = mic.inUse;
    // The application list is asked for only when there is a process to name.
    if (!mic.pids.isEmpty()) {
        QHash<qint32, QString> byPid;
        for (const RunningApp& app : runningApps.list())
            byPid.insert(app.pid, app.name);
        for (qint32 pid : mic.pids) {
            QString name = byPid.value(pid);
            // The desktop's name for a process wins over what its sound client calls itself. A
            // process with neither is left out, so micApps can be empty while mic is true.
            if (name.isEmpty())
                name = mic.clientNames.value(pid);
            if (!name.isEmpty())
                r.micApps.append(name);
        }
    }
    return r;
}

// The flag is set here and cleared in the callback, both on the main thread, so at most one check
// is under way. The task holds its own shared references to the application list and the watches,
// which keeps them alive even if the monitor is destroyed meanwhile.
void PrivacyMonitor::poll()
{
    if (m_reading)
        return;
    m_reading = true;
    QPointer<PrivacyMonitor> self(this);
    auto apps = m_runningApps;
    auto camera = m_camera;
    auto microphone = m_microphone;
    Pools::tasks().start([self, apps, camera, microphone] {
        Reading reading = read(
            *apps, [&camera] { return camera->inUse(); }, [&microphone] { return microphone->inUse(); });
        MainThread::post(self, [reading = std::move(reading)](PrivacyMonitor* m) {
            // Cleared before publishing, so a slot that reacts to the change may already poll
            // again.
            m->m_reading = false;
            m->publish(reading);
        });
    });
}

void PrivacyMonitor::stop()
{
    m_microphone->stop();
}

// The new reading is compared with the stored one before that is overwritten; storing first would
// hide every switch. With the camera off, then on, then on, only the second reading gives a
// notice. The stored state starts as off, so a device already in use at the first reading is
// announced too.
void PrivacyMonitor::publish(const Reading& r)
{
    PreferenceDomain& defaults = Defaults::standard();
    if (r.camera && !m_cameraOn && defaults.boolValue(QStringLiteral("watchCamera")))
        notify(L("摄像头已开启"), L("有应用正在使用摄像头。如果不是你主动打开的，请检查正在运行的应用。"));
    if (r.mic && !m_micOn && defaults.boolValue(QStringLiteral("watchMic"))) {
        const QString body =
            r.micApps.isEmpty() ? L("有应用正在使用麦克风。") : L("正在使用：{0}", r.micApps.join(L("、")));
        notify(L("麦克风已开启"), body);
    }
    // A change of the capturing applications alone emits the signal but no notice. The signal
    // comes after all three fields are stored, so slots read one consistent state.
    const bool differs = m_cameraOn != r.camera || m_micOn != r.mic || m_micApps != r.micApps;
    m_cameraOn = r.camera;
    m_micOn = r.mic;
    m_micApps = r.micApps;
    if (differs)
        emit changed();
}

void PrivacyMonitor::notify(const QString& title, const QString& body)
{
    if (m_poster)
        m_poster(title, body);
    else
        Notifier::post(Notifier::Notice{Notifier::uniqueIdentifier(), title, body, true});
}
