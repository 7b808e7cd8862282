#include "Subsystems.h"

#include "Android.h"
#include "AppMonitorShell.h"
#include "AppState.h"
#include "Appearance.h"
#include "CleaningPages.h"
#include "Devices.h"
#include "Diagnostics.h"
#include "Feedback.h"
#include "IPhone.h"
#include "KeepAwake.h"
#include "Launcher.h"
#include "LaunchpadPanel.h"
#include "Monitor.h"
#include "PeripheralBatteries.h"
#include "PrivacyMonitor.h"
#include "RunningAppList.h"
#include "Security.h"
#include "Settings.h"
#include "SmartAlerts.h"
#include "SystemMonitor.h"
#include "Utilities.h"
#include "WallpaperManager.h"
#include "WindowList.h"

void registerSubsystems(AppState& state)
{
    // The platform services this application uses together: running applications
    // are told apart from background ones by the desktop's windows.
    RunningAppList::setWindowOwners(&WindowList::owners);
    RunningAppList::setWindowCloser(&WindowList::closeWindowsOf);

    // Every subsystem, once. The order decides the order of settings and menu-bar
    // sections; start-up steps follow the delegate's phases whatever the order.
    registerCleaningPages(CleaningPages::Models{state.apps(), state.junk(), state.invalid(), state.shots(),
                                                state.dups(), state.dev(), state.similar()},
                          state.prefs());
    registerMonitor(state.disk());
    // The menu-bar panel's places for services of other subsystems, each filled
    // here once the subsystem that owns the service is part of the build:
    //   places.batteries    ← PeripheralBatteries (devices)
    //   places.keepAwake    ← KeepAwake (utilities)
    //   places.showLauncher ← LaunchpadPanel (launcher)
    MenuPanelPlaces places;
    places.batteries.items = [] { return PeripheralBatteries::shared().items(); };
    places.batteries.observe = [](QObject* context, std::function<void()> changed) {
        QObject::connect(&PeripheralBatteries::shared(), &PeripheralBatteries::itemsChanged, context,
                         std::move(changed));
    };
    places.keepAwake.active = [] { return KeepAwake::shared().active(); };
    places.keepAwake.until = [] { return KeepAwake::shared().until(); };
    places.keepAwake.start = [](std::optional<int> minutes) { KeepAwake::shared().start(minutes); };
    places.keepAwake.stop = [] { KeepAwake::shared().stop(); };
    places.keepAwake.unavailable = [] { return KeepAwake::shared().unavailable(); };
    places.showLauncher = [] { LaunchpadPanel::shared().show(); };
    places.keepAwake.observe = [](QObject* context, std::function<void()> changed) {
        QObject::connect(&KeepAwake::shared(), &KeepAwake::changed, context, std::move(changed));
    };
    registerMonitorSurfaces(*new AppMonitorShell(state, &state), places);
    registerDevices();
    registerFeedback();
    registerSettings();
    // The phone pages offer the desktop picture and today's daily image.
    registerAppearance();
    DesktopWallpapers wallpapers;
    wallpapers.current = [] { return WallpaperManager::shared().current(); };
    wallpapers.todayBing = [](DesktopWallpapers::Done done) { WallpaperManager::shared().todayBing(std::move(done)); };
    registerAndroid(wallpapers);
    registerUtilities();
    registerIPhone(wallpapers);
    registerSecurity();
    registerLauncher([&state] { state.showMain(Page::apps); });

    // The smart alerts judge every reading of the live monitor, and the camera and
    // microphone watch is polled on each of its cycles; the monitor knows neither.
    SystemMonitor& monitor = SystemMonitor::shared();
    QObject::connect(&monitor, &SystemMonitor::changed, &monitor, [&monitor] { SmartAlerts::shared().check(monitor); });
    QObject::connect(&monitor, &SystemMonitor::ticked, &PrivacyMonitor::shared(), &PrivacyMonitor::poll);

    // The diagnostics summary reports the monitor's last sensor readings.
    Diagnostics::Sources sources;
    sources.cpuTemperature = [] { return SystemMonitor::shared().cpuTemperature(); };
    sources.fanRPM = [] { return SystemMonitor::shared().fanRPM(); };
    Diagnostics::setSources(std::move(sources));
}
