#include "StartupManager.h"

#include "Admin.h"
#include "AdminScript.h"
#include "AppleScript.h"
#include "AutostartItems.h"
#include "FS.h"
#include "LaunchServices.h"
#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"
#include "Published.h"
#include "Roots.h"
#include "SystemdUnits.h"
#include "Tools.h"
#include "Trash.h"

#include <QPointer>
#include <QThreadPool>

#include <limits>

#include <unistd.h>

namespace {

const QString launchctlTool = QStringLiteral("/bin/launchctl");

QString q(const QString& value)
{
    return Admin::shellQuote(value);
}

const QString systemctl = QStringLiteral("/usr/bin/systemctl");

// A load spends most of its time waiting on launchctl and the service manager: it
// waits on a pool of its own, as the phone tools do, and holds no thread that the
// other tasks need.
QThreadPool& loadPool()
{
    static QThreadPool& pool = Pools::make(std::numeric_limits<int>::max());
    return pool;
}

// What systemctl said when it failed. It reports every link it makes or removes
// on standard error ("Created symlink …", "Removed …"), failure or not: those
// lines are progress, not the reason.
QString failureText(const QString& said)
{
    QStringList lines;
    for (const QString& line : said.split(u'\n', Qt::SkipEmptyParts)) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1String("Created symlink "))
            && !text.startsWith(QLatin1String("Removed ")))
            lines.append(text);
    }
    return lines.isEmpty() ? L("操作失败") : lines.join(u'\n');
}

// Runs the user's service manager; the reason of a failure, absent on success.
std::optional<QString> userManager(const QStringList& args)
{
    Process::Options options;
    options.captureErr = true;
    options.timeLimitMs = 30000;
    const Process::Result r = Tools::run(systemctl, QStringList{QStringLiteral("--user")} + args, options);
    if (r.started && r.exitStatus == 0)
        return std::nullopt;
    return failureText(QString::fromUtf8(r.err));
}

// "disable --now -- <unit>" or "enable --now -- <unit>": the service stops or starts
// with its switch, as launchd's bootout and bootstrap go with disable and enable.
QStringList switchArgs(const LaunchItem& item, bool disabled)
{
    return {disabled ? QStringLiteral("disable") : QStringLiteral("enable"), QStringLiteral("--now"),
            QStringLiteral("--"), item.label};
}

// Whether the user has no service manager running (systemd is not this machine's
// init, or the session started none). systemctl then still changes the unit
// files, but stopping or starting a unit can only fail for want of a bus, after
// the switch has been made: nothing runs without a manager, and the unit goes
// with its switch at the next start of one.
bool userManagerOffline()
{
    Process::Options options;
    options.timeLimitMs = 10000;
    const Process::Result r =
        Tools::run(systemctl, {QStringLiteral("--user"), QStringLiteral("is-system-running")}, options);
    return r.started && r.out.trimmed() == "offline";
}

// The steps of the user's manager that switch a user unit. A unit the administrator
// enabled for every user is switched off for this user alone by a mask (its
// disable would change nothing), and on again by lifting the mask. Without a
// running manager only the switch is made.
QList<QStringList> userSwitchSteps(const LaunchItem& item, bool disabled, bool offline)
{
    QList<QStringList> steps;
    if (item.scope != LaunchItem::Scope::global)
        steps = {switchArgs(item, disabled)};
    else if (disabled)
        steps = {{QStringLiteral("mask"), QStringLiteral("--now"), QStringLiteral("--"), item.label}};
    else
        steps = {{QStringLiteral("unmask"), QStringLiteral("--"), item.label},
                 {QStringLiteral("start"), QStringLiteral("--"), item.label}};
    if (offline) {
        steps.removeIf([](const QStringList& step) { return step.first() == u"start"; });
        for (QStringList& step : steps)
            step.removeAll(QStringLiteral("--now"));
    }
    return steps;
}

// A switch that ended without an error is judged by the unit's state afterwards: a
// manager may exit 0 and change nothing (a unit enabled elsewhere, one without an
// install section). No answer leaves the exit status to decide.
std::optional<QString> stateMissed(bool user, const LaunchItem& item, bool disabled)
{
    const QString state = SystemdUnits::switchState(user, item.label);
    if (state.isEmpty())
        return std::nullopt;
    const bool off = state == u"disabled" || state.startsWith(QLatin1String("masked"));
    if (disabled && !off)
        return L("“{0}”没有被停用：systemctl 执行完后它的状态仍是“{1}”。", item.label, state);
    if (!disabled && off)
        return L("“{0}”没有被启用：systemctl 执行完后它的状态仍是“{1}”。", item.label, state);
    return std::nullopt;
}

} // namespace

StartupManager& StartupManager::shared()
{
    static StartupManager* instance = new StartupManager();
    return *instance;
}

StartupManager::StartupManager(AppLookup lookup, QObject* parent)
    : QObject(parent)
    , m_lookup(lookup ? std::move(lookup) : AppLookup(LaunchServices::urlForApplication))
{
}

quint32 StartupManager::uid()
{
    return quint32(getuid());
}

QString StartupManager::domain(LaunchItem::Scope scope)
{
    if (scope == LaunchItem::Scope::system)
        return QStringLiteral("system");
    return QStringLiteral("gui/") + QString::number(uid());
}

QString StartupManager::serviceTarget(const LaunchItem& item)
{
    return domain(item.scope) + u'/' + item.label;
}

void StartupManager::setError(const std::optional<QString>& error)
{
    publish(this, m_error, error, &StartupManager::errorChanged);
}

void StartupManager::setLoading(bool loading)
{
    publish(this, m_loading, loading, &StartupManager::loadingChanged);
}

void StartupManager::load()
{
    setLoading(true);
    // Only the newest load publishes: an older one ending later would bring back
    // the state from before an action.
    const quint64 generation = ++m_generation;
    loadPool().start([self = QPointer<StartupManager>(this), lookup = m_lookup, generation] {
        QList<LaunchItem> items = scan();
        QList<SystemExtensionInfo> extensions = scanExtensions(lookup);
        MainThread::post(self,
                         [items = std::move(items), extensions = std::move(extensions), generation](StartupManager* m) {
                             if (generation != m->m_generation)
                                 return;
                             publish(m, m->m_items, items, &StartupManager::itemsChanged);
                             publish(m, m->m_extensions, extensions, &StartupManager::extensionsChanged);
                             m->setLoading(false);
                         });
    });
}

// Inputs the user's programs control: none; the label and the path come from a
// daemon's property list in a machine-wide folder, and reach launchctl quoted.
QString StartupManager::setDisabledScript(const LaunchItem& item, bool disabled)
{
    if (item.unit)
        return QStringLiteral("systemctl ") + switchArgs(item, disabled).mid(0, 3).join(u' ') + u' ' + q(item.label);
    const QString target = q(serviceTarget(item));
    if (disabled)
        return QStringLiteral("{ launchctl bootout ") + target
            + QStringLiteral(" 2>/dev/null || true; } && launchctl disable ") + target;
    // As written for launchd: the outcome is that of the last step, which always
    // succeeds; a job that is already loaded also fails to bootstrap.
    return QStringLiteral("{ launchctl enable ") + target
        + QStringLiteral(" || true; } && { launchctl bootstrap system ") + q(item.plist)
        + QStringLiteral(" 2>/dev/null || true; }");
}

// Inputs the user's programs control: none of the paths, which lie in the
// machine-wide launch folders; the label and the path come from files other
// software wrote and reach the commands quoted. Root touches no launchd state of
// the user's (a file there could name any process), and writes nothing of the user's:
// it moves the property list into its own folder and prints it, and the user's side
// writes those bytes into the Trash.
QString StartupManager::removeScript(const LaunchItem& item)
{
    const QString plist = q(item.plist);
    const QString taken = AdminScript::own(QStringLiteral("item"));
    const QString notRegular = L("“{0}”不是普通文件，没有移动", item.plist);
    AdminScript script;
    // Moving a link and handing "it" back would hand over what it points at.
    script.step(AdminScript::require(QStringLiteral("test ! -L ") + plist, L("“{0}”是符号链接，没有移动", item.plist)))
        .step(AdminScript::require(QStringLiteral("test -f ") + plist, notRegular));
    // A daemon or a system service is stopped by root; a machine-wide agent runs in
    // the user's own domain, and a user's service under the user's own manager, and
    // both were stopped with the user's rights before the prompt.
    if (item.scope == LaunchItem::Scope::system && !item.unit)
        script.step(QStringLiteral("{ launchctl bootout ") + q(serviceTarget(item))
                    + QStringLiteral(" 2>/dev/null || true; }"));
    else if (item.scope == LaunchItem::Scope::system)
        script.step(QStringLiteral("{ ") + setDisabledScript(item, true) + QStringLiteral(" 2>/dev/null || true; }"));
    // A user unit enabled for every user loses its links with its file.
    else if (item.unit && item.scope == LaunchItem::Scope::global)
        script.step(QStringLiteral("{ systemctl --global disable -- ") + q(item.label)
                    + QStringLiteral(" 2>/dev/null || true; }"));
    script.ownFolder()
        .step(QStringLiteral("mv -T -- ") + plist + u' ' + taken)
        // What arrived is checked; anything else goes back where it came from.
        .step(QStringLiteral("{ test -f ") + taken + QStringLiteral(" && test ! -L ") + taken
              + QStringLiteral(" || { mv -T -- ") + taken + u' ' + plist + QStringLiteral("; echo ") + q(notRegular)
              + QStringLiteral(" >&2; false; }; }"));
    if (item.unit && item.scope == LaunchItem::Scope::system)
        script.step(QStringLiteral("{ systemctl daemon-reload 2>/dev/null || true; }"));
    // The file's permission bits on a line of their own, then its bytes.
    script.step(QStringLiteral("stat -c %a ") + taken + QStringLiteral(" && base64 -w 0 ") + taken);
    return script.text();
}

void StartupManager::setDisabled(const LaunchItem& item, bool disabled)
{
    setError(std::nullopt);
    if (item.unit && item.scope != LaunchItem::Scope::system) {
        std::optional<QString> failure;
        for (const QStringList& step : userSwitchSteps(item, disabled, userManagerOffline()))
            if (!failure)
                failure = userManager(step);
        setError(failure ? failure : stateMissed(true, item, disabled));
    } else if (item.scope == LaunchItem::Scope::system && item.unit) {
        const std::optional<QString> failure = FS::runAsAdmin(setDisabledScript(item, disabled));
        setError(failure ? std::optional(failureText(*failure)) : stateMissed(false, item, disabled));
    } else if (item.scope == LaunchItem::Scope::system) {
        setError(FS::runAsAdmin(setDisabledScript(item, disabled)));
    } else if (disabled) {
        FS::run(launchctlTool, {QStringLiteral("bootout"), domain(item.scope), item.plist});
        FS::run(launchctlTool, {QStringLiteral("disable"), serviceTarget(item)});
    } else {
        FS::run(launchctlTool, {QStringLiteral("enable"), serviceTarget(item)});
        FS::run(launchctlTool, {QStringLiteral("bootstrap"), domain(item.scope), item.plist});
    }
    load();
}

void StartupManager::remove(const LaunchItem& item)
{
    setError(std::nullopt);
    if (item.unit) {
        removeUnit(item);
    } else if (item.scope == LaunchItem::Scope::user) {
        FS::run(launchctlTool, {QStringLiteral("bootout"), domain(item.scope), item.plist});
        if (const int err = Trash::moveToTrash(item.plist))
            setError(FS::describe(FS::Error::fromErrno(err), item.plist));
    } else {
        removeWithAdmin(item);
    }
    load();
}

void StartupManager::removeUnit(const LaunchItem& item)
{
    // Only a unit file someone put in place may go: the user's own, or the
    // administrator's under /etc/systemd. One a package installed (under /usr/lib)
    // or one systemd made comes back with the package or at the next start.
    const bool usersOwn = item.scope == LaunchItem::Scope::user
        && item.plist.startsWith(Roots::inHome(QStringLiteral(".config/systemd/user/")));
    const bool administrators = item.plist.startsWith(Roots::system(QStringLiteral("/etc/systemd/")));
    if (!usersOwn && !administrators) {
        setError(L("“{0}”的单元文件属于软件包或由系统生成，不能删除；可以停用它。", item.label));
        return;
    }
    if (item.scope == LaunchItem::Scope::user)
        (void)userManager(switchArgs(item, true));
    else if (item.scope == LaunchItem::Scope::global)
        (void)userManager({QStringLiteral("stop"), QStringLiteral("--"), item.label});
    if (!usersOwn) {
        removeWithAdmin(item);
        if (item.scope == LaunchItem::Scope::global)
            (void)userManager({QStringLiteral("daemon-reload")});
        return;
    }
    if (const int err = Trash::moveToTrash(item.plist))
        setError(FS::describe(FS::Error::fromErrno(err), item.plist));
    (void)userManager({QStringLiteral("daemon-reload")});
}

void StartupManager::removeWithAdmin(const LaunchItem& item)
{
    if (item.scope == LaunchItem::Scope::global && !item.unit)
        FS::run(launchctlTool, {QStringLiteral("bootout"), serviceTarget(item)});
    // The Trash, its folders and the item's info entry are made by the user before
    // the prompt; the file's bytes come back from root and are written there by the
    // user, through the Trash folder opened then.
    Trash::Slot slot;
    if (const int err = Trash::reserve(item.plist, &slot, true)) {
        setError(FS::describe(FS::Error::fromErrno(err), item.plist));
        return;
    }
    QString printed;
    if (const auto failure = FS::runAsAdmin(removeScript(item), &printed)) {
        slot.release();
        setError(failure);
        return;
    }
    const QStringList lines = printed.trimmed().split(u'\n');
    bool modeRead = false;
    const uint mode = lines.size() == 2 ? lines[0].trimmed().toUInt(&modeRead, 8) : 0;
    const auto bytes =
        QByteArray::fromBase64Encoding(lines.value(1).trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QString trashed = slot.filesPath() + u'/' + slot.name();
    if (!bytes || !modeRead || mode > 07777) {
        slot.release();
        setError(L("操作失败"));
    } else if (const int err = slot.put(*bytes, mode_t(mode & 0777))) {
        setError(FS::describe(FS::Error::fromErrno(err), trashed));
    }
}

QString StartupManager::loginItemsSource()
{
    return QStringLiteral("tell application \"System Events\" to get {name, path} of every login item");
}

void StartupManager::loadLoginItems()
{
    setError(std::nullopt);
    QVariant result;
    if (const auto failure = AppleScript::execute(loginItemsSource(), &result)) {
        if (failure->number == -1743)
            setError(L("需要允许本应用控制“系统事件”：系统设置 → 隐私与安全性 → 自动化"));
        else
            setError(failure->message.isEmpty() ? std::nullopt : std::optional<QString>(failure->message));
        return;
    }
    std::optional<QList<LoginItemEntry>> items = parseLoginItems(result);
    if (!items)
        return;
    // System Events names an item by its name alone, and two entries may share one.
    // Each row keeps the entry behind it (the same listing, in its order), so that
    // removing the row acts on that entry and no other.
    const QList<AutostartItems::Item> entries = AutostartItems::read();
    if (entries.size() == items->size()) {
        for (qsizetype i = 0; i < items->size(); ++i) {
            LoginItemEntry& item = (*items)[i];
            if (entries[i].name == item.name && entries[i].path == item.path)
                item.file = entries[i].file;
        }
    }
    publish(this, m_loginItems, *items, &StartupManager::loginItemsChanged);
}

std::optional<QList<LoginItemEntry>> StartupManager::parseLoginItems(const QVariant& result)
{
    if (result.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList pair = result.toList();
    if (pair.size() != 2 || pair[0].typeId() != QMetaType::QVariantList || pair[1].typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList names = pair[0].toList();
    const QVariantList paths = pair[1].toList();
    QList<LoginItemEntry> items;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].typeId() != QMetaType::QString)
            continue;
        const QVariant path = paths.value(i);
        items.append({names[i].toString(), path.typeId() == QMetaType::QString ? path.toString() : QString(), {}});
    }
    return items;
}

void StartupManager::removeLoginItem(const LoginItemEntry& item)
{
    // An entry that changed since the list was read is read again rather than
    // guessed at: another item of the same name is not this row.
    std::optional<QString> failure;
    if (item.file.isEmpty())
        failure = L("“{0}”在列表读出后变了，没有移除；请看刷新后的列表", item.name);
    else if (const int err = AutostartItems::removeFile(item.file))
        failure = FS::describe(FS::Error::fromErrno(err), item.file);
    loadLoginItems();
    if (failure)
        setError(failure);
}
