// The screen saver's picture: where the desktop's lock screen has a picture of its
// own, it gets the chosen one, after a one-time backup of what it had.
#include "WallpaperManager.h"

#include "DesktopPicture.h"
#include "FS.h"
#include "Localization.h"
#include "Plist.h"
#include "Roots.h"
#include "SessionDesktop.h"

#include <QDir>

namespace {

const QString imageKey = QStringLiteral("Image");

// Why this desktop has no screen-saver picture to set.
QString noLockPicture()
{
    const QString name = SessionDesktop::name();
    if (SessionDesktop::gnomeShell())
        return L("{0} 的锁屏显示的是模糊后的桌面壁纸，不能单独设置图片", name);
    if (name.isEmpty())
        return L("没有识别出正在运行的桌面，无法设置屏保图片");
    return L("这个桌面（{0}）没有单独的屏保图片设置", name);
}

} // namespace

QString WallpaperManager::backupDir()
{
    return Roots::inHome(QStringLiteral("Library/Application Support/QueldaToolkit/WallpaperBackup"));
}

QString WallpaperManager::backupFile()
{
    return backupDir() + QStringLiteral("/Index-original.plist");
}

QString WallpaperManager::screensaverUnavailable()
{
    return DesktopPicture::hasLockScreen() ? QString() : noLockPicture();
}

std::optional<QString> WallpaperManager::setScreensaver(const QString& path)
{
    if (!DesktopPicture::hasLockScreen())
        return noLockPicture();
    QDir().mkpath(backupDir());
    // The backup always holds the lock screen as it was first found: nothing set
    // is an empty dictionary.
    if (!FS::exists(backupFile())) {
        QVariantMap original;
        if (const auto value = DesktopPicture::lockScreenValue())
            original.insert(imageKey, *value);
        Plist::writeFile(backupFile(), original);
    }
    if (const auto failure = DesktopPicture::setLockScreen(path))
        return describe(*failure);
    return std::nullopt;
}

void WallpaperManager::restoreScreensaver()
{
    const int action = beginAction();
    const auto backup = Plist::readFile(backupFile(), Plist::maxFileBytes);
    if (!backup || backup->typeId() != QMetaType::QVariantMap || !DesktopPicture::hasLockScreen()) {
        setMessage(action, false, L("没有找到原来的屏保备份"));
        return;
    }
    const QVariant image = backup->toMap().value(imageKey);
    const std::optional<QString> original =
        image.typeId() == QMetaType::QString ? std::optional(image.toString()) : std::nullopt;
    if (!DesktopPicture::restoreLockScreen(original)) {
        setMessage(action, false, L("写入失败"));
        return;
    }
    setMessage(action, true, L("已恢复原来的屏保"));
}
