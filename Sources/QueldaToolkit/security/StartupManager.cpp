#include "StartupManager.h"

#include "Admin.h"
#include "AppleScript.h"
#include "FS.h"
#include "LaunchServices.h"
#include "Localization.h"
#include "MainThread.h"
#include "Published.h"
#include "Trash.h"

#include <QPointer>
#include <QThreadPool>

#include <unistd.h>

namespace {

const QString launchctl = QStringLiteral("/bin/launchctl");

QString q(const QString& value)
{
    return Admin::shellQuote(value);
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
    static const quint32 id = quint32(getuid());
    return id;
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
    QThreadPool::globalInstance()->start([self = QPointer<StartupManager>(this), lookup = m_lookup, generation] {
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

QString StartupManager::setDisabledScript(const LaunchItem& item, bool disabled)
{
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

QString StartupManager::removeScript(const LaunchItem& item, const QString& trashed)
{
    const QString plist = q(item.plist);
    const QString target = q(trashed);
    // A property list that is a symbolic link is refused: moving the link and then
    // handing "it" to the user would hand over what it points at. The owner change
    // never follows a link either, and the move never replaces what stands in the Trash.
    return QStringLiteral("{ test ! -L ") + plist + QStringLiteral(" || { echo ")
        + q(L("“{0}”是符号链接，没有移动", item.plist)) + QStringLiteral(" >&2; false; }; } && { launchctl bootout ")
        + q(serviceTarget(item)) + QStringLiteral(" 2>/dev/null || true; } && mv -n -T ") + plist + u' ' + target
        + QStringLiteral(" && { test ! -e ") + plist + QStringLiteral(" || { echo ")
        + q(L("废纸篓里已有“{0}”，没有移动", trashed)) + QStringLiteral(" >&2; false; }; } && chown -h ")
        + QString::number(uid()) + u' ' + target;
}

void StartupManager::setDisabled(const LaunchItem& item, bool disabled)
{
    setError(std::nullopt);
    if (item.scope == LaunchItem::Scope::system) {
        setError(FS::runAsAdmin(setDisabledScript(item, disabled)));
    } else if (disabled) {
        FS::run(launchctl, {QStringLiteral("bootout"), domain(item.scope), item.plist});
        FS::run(launchctl, {QStringLiteral("disable"), serviceTarget(item)});
    } else {
        FS::run(launchctl, {QStringLiteral("enable"), serviceTarget(item)});
        FS::run(launchctl, {QStringLiteral("bootstrap"), domain(item.scope), item.plist});
    }
    load();
}

void StartupManager::remove(const LaunchItem& item)
{
    setError(std::nullopt);
    if (item.scope == LaunchItem::Scope::user) {
        FS::run(launchctl, {QStringLiteral("bootout"), domain(item.scope), item.plist});
        if (const int err = Trash::moveToTrash(item.plist))
            setError(FS::describe(FS::Error::fromErrno(err), item.plist));
    } else {
        removeWithAdmin(item);
    }
    load();
}

void StartupManager::removeWithAdmin(const LaunchItem& item)
{
    // The Trash, its folders and the item's info entry are made by the user before
    // the prompt; root only moves the file into the name taken there.
    Trash::Slot slot;
    if (const int err = Trash::reserve(item.plist, &slot, true)) {
        setError(FS::describe(FS::Error::fromErrno(err), item.plist));
        return;
    }
    const auto failure = FS::runAsAdmin(removeScript(item, slot.filesPath() + u'/' + slot.name()));
    if (failure && !slot.arrived())
        slot.release();
    setError(failure);
}

QString StartupManager::loginItemsSource()
{
    return QStringLiteral("tell application \"System Events\" to get {name, path} of every login item");
}

QString StartupManager::deleteLoginItemSource(const QString& name)
{
    return QStringLiteral("tell application \"System Events\" to delete login item \"") + AppleScript::escape(name)
        + u'"';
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
    if (const auto items = parseLoginItems(result))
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
        items.append({names[i].toString(), path.typeId() == QMetaType::QString ? path.toString() : QString()});
    }
    return items;
}

void StartupManager::removeLoginItem(const QString& name)
{
    (void)AppleScript::execute(deleteLoginItemSource(name));
    loadLoginItems();
}
