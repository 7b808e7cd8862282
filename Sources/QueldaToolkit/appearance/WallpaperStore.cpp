// The screen saver's picture: every idle entry of the system wallpaper store gets a
// picture choice, after a one-time backup of the store as it was first found.
#include "WallpaperManager.h"

#include "FS.h"
#include "Localization.h"
#include "Plist.h"
#include "Roots.h"
#include "Tools.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const QString idleKey = QStringLiteral("Idle");
const QString contentKey = QStringLiteral("Content");

std::optional<QByteArray> readBounded(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > Plist::maxFileBytes)
        return std::nullopt;
    return f.readAll();
}

std::optional<QVariantMap> parseDictionary(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return std::nullopt;
    const std::optional<QVariant> v = Plist::parse(*bytes);
    if (!v || v->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v->toMap();
}

bool isDictionary(const QVariant& v)
{
    return v.typeId() == QMetaType::QVariantMap;
}

// Every "Idle" dictionary whose "Content" is a dictionary, at any depth of nested
// dictionaries (arrays are not entered), gets the choice as its only one.
void patch(QVariantMap& dict, const QVariantMap& choice, const QDateTime& now, int& count)
{
    for (auto it = dict.begin(); it != dict.end(); ++it) {
        if (!isDictionary(it.value()))
            continue;
        QVariantMap entry = it.value().toMap();
        if (it.key() == idleKey && isDictionary(entry.value(contentKey))) {
            QVariantMap content = entry.value(contentKey).toMap();
            content.insert(QStringLiteral("Choices"), QVariantList{choice});
            entry.insert(contentKey, content);
            entry.insert(QStringLiteral("LastSet"), now);
            ++count;
        } else {
            patch(entry, choice, now, count);
        }
        it.value() = entry;
    }
}

// The backup's "Idle" values put back where the store has one at the same place.
void copyIdle(QVariantMap& current, const QVariantMap& backup)
{
    for (auto it = current.begin(); it != current.end(); ++it) {
        if (!isDictionary(it.value()))
            continue;
        if (it.key() == idleKey && backup.contains(idleKey)) {
            it.value() = backup.value(idleKey);
            continue;
        }
        const QVariant same = backup.value(it.key());
        if (!isDictionary(same))
            continue;
        QVariantMap inner = it.value().toMap();
        copyIdle(inner, same.toMap());
        it.value() = inner;
    }
}

// No wallpaper agent runs here: the request is recorded, and the store file is
// the state.
void restartWallpaperAgent()
{
    Tools::run(QStringLiteral("/usr/bin/killall"), {QStringLiteral("WallpaperAgent")});
}

} // namespace

QString WallpaperManager::storeIndex()
{
    return Roots::inHome(QStringLiteral("Library/Application Support/com.apple.wallpaper/Store/Index.plist"));
}

QString WallpaperManager::backupDir()
{
    return Roots::inHome(QStringLiteral("Library/Application Support/QueldaToolkit/WallpaperBackup"));
}

QString WallpaperManager::backupFile()
{
    return backupDir() + QStringLiteral("/Index-original.plist");
}

std::optional<QString> WallpaperManager::setScreensaver(const QString& path)
{
    const std::optional<QByteArray> bytes = readBounded(storeIndex());
    std::optional<QVariantMap> store = parseDictionary(bytes);
    if (!store)
        return L("读不到系统的壁纸配置");
    QDir().mkpath(backupDir());
    if (!FS::exists(backupFile())) {
        // Written whole or not at all, so a half backup never stands in for the original.
        QSaveFile backup(backupFile());
        if (backup.open(QIODevice::WriteOnly) && backup.write(*bytes) == bytes->size())
            backup.commit();
    }
    const QVariantMap configuration{
        {QStringLiteral("type"), QStringLiteral("imageFile")},
        {QStringLiteral("url"),
         QVariantMap{{QStringLiteral("relative"), QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded())}}},
    };
    const QByteArray serialized = Plist::serialize(configuration);
    if (serialized.isEmpty())
        return L("配置生成失败");
    const QVariantMap choice{
        {QStringLiteral("Configuration"), serialized},
        {QStringLiteral("Files"), QVariantList{}},
        {QStringLiteral("Provider"), QStringLiteral("com.apple.wallpaper.choice.image")},
    };
    int count = 0;
    patch(*store, choice, QDateTime::currentDateTimeUtc(), count);
    if (count < 1)
        return L("系统配置里没有屏保项，请先在“系统设置 › 屏幕保护程序”里随便选一次");
    if (!Plist::writeFile(storeIndex(), *store))
        return L("写入失败");
    restartWallpaperAgent();
    return std::nullopt;
}

void WallpaperManager::restoreScreensaver()
{
    const int action = beginAction();
    const std::optional<QVariantMap> backup = parseDictionary(readBounded(backupFile()));
    std::optional<QVariantMap> store = parseDictionary(readBounded(storeIndex()));
    if (!backup || !store) {
        setMessage(action, false, L("没有找到原来的屏保备份"));
        return;
    }
    copyIdle(*store, *backup);
    if (!Plist::writeFile(storeIndex(), *store)) {
        setMessage(action, false, L("写入失败"));
        return;
    }
    restartWallpaperAgent();
    setMessage(action, true, L("已恢复原来的屏保"));
}
