#include "Appearance.h"

#include "AppLifecycle.h"
#include "AppearanceView.h"
#include "Localization.h"
#include "PageRegistry.h"
#include "Pools.h"
#include "PreferenceDomain.h"
#include "SettingsSections.h"
#include "WallpaperManager.h"
#include "WallpaperServices.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {

WallpaperServices& services()
{
    static WallpaperServices instance(WallpaperManager::shared());
    return instance;
}

} // namespace

namespace {

bool fileActionsOn()
{
    return Defaults::standard().object(QString::fromLatin1(WallpaperServices::settingKey)).value_or(true).toBool();
}

// Writes the file managers' wallpaper actions, or takes them away, as the setting
// says. The actions name this program where it runs now, so a moved program still
// answers them.
void syncFileActions()
{
    const bool on = fileActionsOn();
    const QString executable = QCoreApplication::applicationFilePath();
    Pools::tasks().start([on, executable] {
        if (on)
            WallpaperServices::install(executable);
        else
            WallpaperServices::uninstall();
    });
}

} // namespace

void registerAppearance()
{
    PageRegistry::add(Page::appearance, [] { return new AppearanceView(WallpaperManager::shared()); });
    AppLifecycle::addStartupStep(AppLifecycle::Phase::wallpaper, [] { WallpaperManager::shared().sync(); });
    AppLifecycle::addStartupStep(AppLifecycle::Phase::servicesMenu, [] {
        services();
        syncFileActions();
    });
    SettingsSections::add([] {
        return SettingsSections::Section{
            L("文件管理器"),
            L("在 Nautilus、Dolphin、Thunar 里选中图片后，可以从右键菜单把它设为壁纸。关掉后这些菜单项会被移除；"
              "双击图片仍然用看图程序打开。"),
            {{L("在文件管理器的右键菜单里加入“设为壁纸”"), QString::fromLatin1(WallpaperServices::settingKey), true,
              &syncFileActions, &syncFileActions}}};
    });
}

bool isWallpaperRequest(const QStringList& arguments)
{
    return WallpaperServices::isRequest(arguments);
}

bool handleWallpaperRequest(const QStringList& arguments)
{
    return services().handle(arguments);
}
