#include "AppScanner.h"

#include "ByteCount.h"
#include "FS.h"
#include "FolderList.h"
#include "Impact.h"
#include "LaunchServices.h"
#include "Localization.h"
#include "Plist.h"
#include "PreferenceDomain.h"
#include "Roots.h"
#include "RunningAppList.h"
#include "SpotlightStore.h"

#include <QVariantMap>

#include <algorithm>
#include <unistd.h>

namespace AppScanner {

namespace {

bool writable(const QString& path)
{
    return access(path.toLocal8Bit().constData(), W_OK) == 0;
}

std::optional<QString> text(const QVariantMap& map, const char* key)
{
    const QVariant v = map.value(QString::fromLatin1(key));
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

} // namespace

const QString& ownBundleID()
{
    static const QString id = QString::fromLatin1(Defaults::bundleIdentifier).toLower();
    return id;
}

QStringList installedApps()
{
    return LaunchServices::installedApplications();
}

std::optional<QDateTime> lastUsed(const QString& bundle)
{
    return SpotlightStore::lastUsed(bundle);
}

bool needsAdmin(const QString& bundle)
{
    return !writable(bundle) || !writable(FolderList::parent(bundle));
}

QList<CleanItem> scan(const std::function<void(const QString&)>& report)
{
    const QStringList apps = installedApps();
    const QSet<QString> running = runningIdentifiers();
    const QString homePrefix = FS::home() + u'/';
    QList<CleanItem> items;

    for (qsizetype i = 0; i < apps.size(); ++i) {
        const QString& bundle = apps.at(i);
        const QVariantMap info =
            Plist::readDictionary(bundle + QStringLiteral("/Contents/Info.plist")).value_or(QVariantMap());
        const auto bundleID = text(info, "CFBundleIdentifier");
        if (!bundleID)
            continue;
        const QString lowerID = bundleID->toLower();
        if (lowerID.startsWith(QLatin1String("com.apple.")) || lowerID == ownBundleID())
            continue;

        const QString fileName = FolderList::fileName(bundle);
        if (report)
            report(L("正在分析 {0}（{1}/{2}）", fileName, i + 1, apps.size()));

        const QString base = FolderList::baseName(bundle);
        const QString name = text(info, "CFBundleDisplayName").value_or(text(info, "CFBundleName").value_or(base));
        QStringList helpers;
        const QVariant privileged = info.value(QStringLiteral("SMPrivilegedExecutables"));
        if (privileged.typeId() == QMetaType::QVariantMap)
            helpers = privileged.toMap().keys();
        const auto executable = text(info, "CFBundleExecutable");

        const QStringList found = leftovers(*bundleID, {name, base}, executable, helpers);
        qint64 leftoverSize = 0;
        int outsideHome = 0;
        for (const QString& path : found) {
            leftoverSize += FS::size(path);
            if (!path.startsWith(homePrefix))
                ++outsideHome;
        }

        QString detail = *bundleID;
        if (const auto version = text(info, "CFBundleShortVersionString"))
            detail = u'v' + *version + QStringLiteral(" · ") + detail;
        if (!found.isEmpty())
            detail += L(" · 残留 {0}", ByteCount::file(leftoverSize));
        if (FS::exists(bundle + QStringLiteral("/Contents/_MASReceipt")))
            detail += QStringLiteral(" · App Store");

        QStringList reasons;
        if (needsAdmin(bundle))
            reasons.append(L("应用属于管理员"));
        if (!FolderList::names(bundle + QStringLiteral("/Contents/Library/SystemExtensions")).isEmpty())
            reasons.append(L("含系统扩展，经访达卸载系统才会一并移除"));
        if (outsideHome > 0)
            reasons.append(L("有 {0} 项系统级残留（后台程序等）", Count(outsideHome)));

        CleanItem item;
        item.url = bundle;
        item.title = name;
        item.detail = detail;
        item.size = FS::size(bundle) + leftoverSize;
        item.date = lastUsed(bundle);
        item.related = found;
        item.preselected = false;
        if (running.contains(lowerID))
            item.blocked = L("正在运行，请先退出后再卸载");
        if (!reasons.isEmpty())
            item.adminReason = reasons.join(L("；"));
        item.impact = Impact::uninstall();
        item.risk = Risk::caution;
        items.append(item);
    }

    std::stable_sort(items.begin(), items.end(),
                     [](const CleanItem& a, const CleanItem& b) { return a.size > b.size; });
    return items;
}

QSet<QString> bundleIdentifiers(const QSet<QString>& bundles)
{
    QSet<QString> ids;
    for (const QString& bundle : bundles) {
        const auto info = Plist::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
        if (!info)
            continue;
        const QVariant id = info->value(QStringLiteral("CFBundleIdentifier"));
        if (id.typeId() == QMetaType::QString)
            ids.insert(id.toString().toLower());
    }
    return ids;
}

QSet<QString> runningIdentifiers()
{
    QSet<QString> bundles;
    for (const RunningApp& app : RunningAppList::system()->list()) {
        if (app.bundlePath.endsWith(QLatin1String(".app")))
            bundles.insert(app.bundlePath);
    }
    return bundleIdentifiers(bundles);
}

} // namespace AppScanner
