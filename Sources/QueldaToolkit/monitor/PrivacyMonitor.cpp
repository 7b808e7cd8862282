#include "PrivacyMonitor.h"

#include "DirWalker.h"
#include "Localization.h"
#include "MainThread.h"
#include "Notifier.h"
#include "PreferenceDomain.h"
#include "ProcFiles.h"
#include "Roots.h"

#include <QDir>
#include <QHash>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <unistd.h>

PrivacyMonitor& PrivacyMonitor::shared()
{
    static PrivacyMonitor* instance = new PrivacyMonitor();
    return *instance;
}

PrivacyMonitor::PrivacyMonitor(std::shared_ptr<RunningAppList> runningApps, QObject* parent)
    : QObject(parent)
    , m_runningApps(runningApps ? std::move(runningApps) : RunningAppList::system())
{
}

// The desktop's notification service needs no permission; notices the user turned
// off in the desktop's settings are dropped by the service itself.
void PrivacyMonitor::requestNotificationPermission() {}

// A camera is in use when one of this user's processes holds a video device open.
bool PrivacyMonitor::cameraInUse()
{
    const uid_t me = ::getuid();
    bool found = false;
    char target[64];
    DirWalker::walk(Roots::system(QStringLiteral("/proc")), [&](const DirWalker::Entry& e) {
        if (found)
            return DirWalker::Action::Stop;
        const std::string_view name = e.name();
        if (e.depth() == 1) {
            if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return DirWalker::Action::SkipChildren;
            const struct stat* st = e.stat();
            return st && S_ISDIR(st->st_mode) && st->st_uid == me ? DirWalker::Action::Continue
                                                                   : DirWalker::Action::SkipChildren;
        }
        if (e.depth() == 2)
            return name == "fd" ? DirWalker::Action::Continue : DirWalker::Action::SkipChildren;
        const std::string link(name);
        const ssize_t n = ::readlinkat(e.parentFd(), link.c_str(), target, sizeof target - 1);
        if (n > 0) {
            target[n] = 0;
            if (std::string_view(target, size_t(n)).starts_with("/dev/video"))
                found = true;
        }
        return found ? DirWalker::Action::Stop : DirWalker::Action::Continue;
    }, 3);
    return found;
}

// The microphone is in use while an ALSA capture stream runs; its owner process is
// the one capturing (a sound server when one sits in between).
PrivacyMonitor::Microphone PrivacyMonitor::microphoneInUse()
{
    Microphone mic;
    const QString asound = Roots::system(QStringLiteral("/proc/asound"));
    for (const QString& card : QDir(asound).entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString cardPath = asound + u'/' + card;
        for (const QString& pcm : QDir(cardPath).entryList({QStringLiteral("pcm*c")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString pcmPath = cardPath + u'/' + pcm;
            for (const QString& sub : QDir(pcmPath).entryList({QStringLiteral("sub*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
                const auto status = ProcFiles::read(Roots::logical(pcmPath + u'/' + sub + QStringLiteral("/status")), 4096);
                if (!status)
                    continue;
                bool running = false;
                qint32 owner = 0;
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
                mic.inUse = true;
                if (owner > 0 && !mic.pids.contains(owner))
                    mic.pids.append(owner);
            }
        }
    }
    return mic;
}

PrivacyMonitor::Reading PrivacyMonitor::read(RunningAppList& runningApps)
{
    Reading r;
    r.camera = cameraInUse();
    const Microphone mic = microphoneInUse();
    r.mic = mic.inUse;
    if (!mic.pids.isEmpty()) {
        QHash<qint32, QString> byPid;
        for (const RunningApp& app : runningApps.list())
            byPid.insert(app.pid, app.name);
        for (qint32 pid : mic.pids) {
            const QString name = byPid.value(pid);
            if (!name.isEmpty())
                r.micApps.append(name);
        }
    }
    return r;
}

void PrivacyMonitor::poll()
{
    if (m_reading)
        return;
    m_reading = true;
    QPointer<PrivacyMonitor> self(this);
    auto apps = m_runningApps;
    QThreadPool::globalInstance()->start([self, apps] {
        Reading reading = read(*apps);
        MainThread::post(self, [reading = std::move(reading)](PrivacyMonitor* m) {
            m->m_reading = false;
            m->publish(reading);
        });
    });
}

void PrivacyMonitor::publish(const Reading& r)
{
    PreferenceDomain& defaults = Defaults::standard();
    if (r.camera && !m_cameraOn && defaults.boolValue(QStringLiteral("watchCamera")))
        notify(L("摄像头已开启"), L("有应用正在使用摄像头。如果不是你主动打开的，请检查正在运行的应用。"));
    if (r.mic && !m_micOn && defaults.boolValue(QStringLiteral("watchMic"))) {
        const QString body = r.micApps.isEmpty() ? L("有应用正在使用麦克风。") : L("正在使用：{0}", r.micApps.join(L("、")));
        notify(L("麦克风已开启"), body);
    }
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
