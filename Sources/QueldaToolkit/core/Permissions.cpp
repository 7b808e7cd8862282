/*
 * Runs one probe per permission, keeps the answers in a hash keyed by kind, and emits
 * statusChanged when an entry is new or different. refresh() calls the disk and input probes
 * directly on the calling thread, while the notification probe runs on the task pool and its
 * answer returns through a future watcher. request() either opens a settings pane or, for the two
 * input permissions, hands over to a remedy shared by the whole process. The remaining functions
 * are fixed mappings between kinds, statuses, texts, icons and pane URLs.
 */
#include "Permissions.h"

#include "FS.h"
#include "InputTrust.h"
#include "Localization.h"
#include "Pools.h"
#include "SettingsPanes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kNotificationService = QStringLiteral("org.freedesktop.Notifications");

// Holds the one remedy that all instances share. It is empty until setInputRemedy() fills it, and
// request() tests for that before calling it.
std::function<void(Permissions::Kind)>& inputRemedy()
{
    static std::function<void(Permissions::Kind)> remedy;
    return remedy;
}

bool notificationServicePresent()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A failed query yields false here, so it falls through to the second question instead of
    // ending the check.
    if (bus.interface()->isServiceRegistered(kNotificationService).value())
        return true;
    // A service the bus starts on demand counts as present too.
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(kNotificationService);
}

} // namespace

Permissions::Probes Permissions::systemProbes()
{
    // The order follows the fields of Probes, where notifications comes fourth, not the order of
    // Kind, where it is second. The probes share one signature, so two swapped entries would still
    // compile. The last one is constantly true, so with these probes refresh() goes on to the
    // notification check.
    return {
        [] { return FS::hasFullDiskAccess(); },
        InputTrust::accessibility,
        InputTrust::inputMonitoring,
        notificationServicePresent,
        [] { return true; },
    };
}

Permissions& Permissions::shared()
{
    // The instance is never deleted, so the reference stays valid even while other static objects
    // are destroyed at exit.
    static Permissions* instance = new Permissions();
    return *instance;
}

Permissions::Permissions(Probes probes, QObject* parent)
    : QObject(parent)
    , m_probes(std::move(probes))
{
}

std::optional<Permissions::Status> Permissions::status(Kind kind) const
{
    // An empty result means the kind has not been tested yet, which differs from Status::unknown,
    // a recorded answer.
    const auto it = m_status.constFind(kind);
    if (it == m_status.constEnd())
        return std::nullopt;
    return *it;
}

void Permissions::set(Kind kind, Status status)
{
    // Every activation of the application refreshes; an unchanged answer must not
    // rebuild the rows under the pointer (a press on "去开启" would be lost).
    const auto it = m_status.constFind(kind);
    if (it != m_status.constEnd() && *it == status)
        return;
    // Stored before the signal, so a slot that reads status() already sees the new value.
    m_status.insert(kind, status);
    emit statusChanged();
}

void Permissions::refresh()
{
    // An empty probe counts as missing, since calling an empty std::function would throw.
    // Automation has no probe and is recorded as unknown.
    auto test = [](const std::function<bool()>& probe) { return probe && probe() ? Status::granted : Status::missing; };
    set(Kind::fullDisk, test(m_probes.fullDisk));
    set(Kind::accessibility, test(m_probes.accessibility));
    set(Kind::inputMonitoring, test(m_probes.inputMonitoring));
    set(Kind::automation, Status::unknown);
    // Returning here leaves the notification entry as it was: absent if it has never been tested.
    if (!m_probes.hasBundleIdentifier || !m_probes.hasBundleIdentifier())
        return;
    checkNotifications([this](bool granted) { set(Kind::notifications, granted ? Status::granted : Status::missing); });
}

void Permissions::checkNotifications(std::function<void(bool)> then)
{
    // The watcher is a child of this object, so if the object is destroyed first the watcher goes
    // too and `then` is not called.
    auto* watcher = new QFutureWatcher<bool>(this);
    // Connected before setFuture(), so that a probe that finishes quickly cannot be missed.
    connect(watcher, &QFutureWatcher<bool>::finished, this, [watcher, then = std::move(then)] {
        then(watcher->result());
        // Deleted later because this code runs inside the watcher's own signal.
        watcher->deleteLater();
    });
    // The worker gets its own copy of the probe, so it never touches m_probes, which may be gone
    // if this object is destroyed while the probe runs.
    const auto probe = m_probes.notifications;
    watcher->setFuture(QtConcurrent::run(&Pools::tasks(), [probe] { return probe && probe(); }));
}

void Permissions::request(Kind kind)
{
    switch (kind) {
    case Kind::fullDisk: open(QStringLiteral("Privacy_AllFiles")); break;
    case Kind::notifications:
        // There is no authorisation prompt here: the answer is whether the service is there.
        checkNotifications([this](bool granted) {
            // The answer received here only decides whether the pane opens. The stored entry comes
            // from the second check that refresh() starts.
            refresh();
            if (!granted)
                SettingsPanes::open(QString::fromLatin1(SettingsPanes::notificationsURL));
        });
        break;
    case Kind::accessibility:
        // Probes again instead of reading the stored status, so it works before the first refresh
        // and sees a right granted since. When the permission is already there, nothing opens.
        if (!(m_probes.accessibility && m_probes.accessibility()))
            inputRemedy() ? inputRemedy()(kind) : open(QStringLiteral("Privacy_Accessibility"));
        break;
    case Kind::inputMonitoring:
        if (!(m_probes.inputMonitoring && m_probes.inputMonitoring()))
            inputRemedy() ? inputRemedy()(kind) : open(QStringLiteral("Privacy_ListenEvent"));
        break;
    case Kind::automation: open(QStringLiteral("Privacy_Automation")); break;
    }
}

void Permissions::setInputRemedy(std::function<void(Kind)> remedy)
{
    // Replaces the remedy for all instances; passing an empty function brings back the panes.
    inputRemedy() = std::move(remedy);
}

void Permissions::open(const QString& anchor)
{
    SettingsPanes::open(SettingsPanes::securityPaneURL(anchor));
}

std::optional<Permissions::Kind> Permissions::kindForPane(const QString& url)
{
    if (url == QLatin1String(SettingsPanes::notificationsURL))
        return Kind::notifications;
    // Takes everything after the first question mark. A URL without one gives an empty anchor,
    // which matches none of the names below and ends in nullopt. The names must stay equal to
    // those request() opens.
    const QString anchor = url.section(u'?', 1);
    if (anchor == u"Privacy_AllFiles")
        return Kind::fullDisk;
    if (anchor == u"Privacy_Accessibility")
        return Kind::accessibility;
    if (anchor == u"Privacy_ListenEvent")
        return Kind::inputMonitoring;
    if (anchor == u"Privacy_Automation")
        return Kind::automation;
    return std::nullopt;
}

QString Permissions::title(Kind kind)
{
    // There is no default case, so a compiler that checks switches over enumerations can point out
    // a kind added without a text. The empty string after the switch is reached only by a value
    // outside the enumeration.
    switch (kind) {
    case Kind::fullDisk: return L("完全磁盘访问权限");
    case Kind::notifications: return L("通知");
    case Kind::accessibility: return L("辅助功能");
    case Kind::inputMonitoring: return L("输入监控");
    case Kind::automation: return L("控制“访达”");
    }
    return {};
}

QString Permissions::purpose(Kind kind)
{
    switch (kind) {
    case Kind::fullDisk: return L("清理缓存、卸载应用时需要读取和移动其他应用的数据。没有它，部分受保护位置无法清理。");
    case Kind::notifications: return L("摄像头/麦克风被打开、外设电量低、磁盘快满时提醒你。");
    case Kind::accessibility: return L("鼠标和键盘增强功能需要：按设备调整滚动、侧键映射、窗口管理。");
    case Kind::inputMonitoring: return L("鼠标增强功能需要：识别外接鼠标的滚轮和侧键。");
    case Kind::automation: return L("卸载属于管理员的应用时，请“访达”代为删除。用到时系统会询问，点“好”即可。");
    }
    return {};
}

QString Permissions::missingNote(Kind kind)
{
    if (kind == Kind::notifications)
        return L("没有找到通知服务：这个桌面没有运行显示通知的程序（例如 dunst 或 xfce4-notifyd），提醒无法显示。"
                 "装好并启动一个后再点“去开启”。");
    return purpose(kind);
}

const QHash<Permissions::Kind, QString>& Permissions::icons()
{
    // Built on the first call and kept, so the returned reference stays valid. A new kind needs an
    // entry here too, and no switch check will point out a missing one.
    static const QHash<Kind, QString> map{
        {Kind::fullDisk, QStringLiteral("internaldrive")},
        {Kind::notifications, QStringLiteral("bell.badge")},
        {Kind::accessibility, QStringLiteral("accessibility")},
        {Kind::inputMonitoring, QStringLiteral("computermouse")},
        {Kind::automation, QStringLiteral("gearshape.2")},
    };
    return map;
}

// These texts do not go through L(), unlike title(), so they stay the same in every interface
// language.
QString Permissions::name(Kind kind)
{
    switch (kind) {
    case Kind::fullDisk: return QStringLiteral("fullDisk");
    case Kind::notifications: return QStringLiteral("notifications");
    case Kind::accessibility: return QStringLiteral("accessibility");
    case Kind::inputMonitoring: return QStringLiteral("inputMonitoring");
    case Kind::automation: return QStringLiteral("automation");
    }
    return {};
}

QString Permissions::name(Status status)
{
    switch (status) {
    case Status::granted: return QStringLiteral("granted");
    case Status::missing: return QStringLiteral("missing");
    case Status::unknown: return QStringLiteral("unknown");
    }
    return {};
}
