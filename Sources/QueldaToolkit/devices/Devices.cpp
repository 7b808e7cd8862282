#include "Devices.h"

#include "AppLifecycle.h"
#include "BatteryMonitor.h"
#include "BatteryView.h"
#include "ChargeLimit.h"
#include "DeviceManager.h"
#include "DevicesView.h"
#include "HomeFigures.h"
#include "LogitechManager.h"
#include "MouseEventTap.h"
#include "PageRegistry.h"
#include "PeripheralBatteries.h"
#include "Permissions.h"

void registerDevices()
{
    AppLifecycle::addStartupStep(AppLifecycle::Phase::devices, [] { DeviceManager::shared().start(); });
    // After the device manager's step, before the peripheral batteries', which read
    // the Logitech mice.
    AppLifecycle::addStartupStep(AppLifecycle::Phase::devices, [] { LogitechManager::shared().start(); });
    AppLifecycle::addStartupStep(AppLifecycle::Phase::devices, [] { PeripheralBatteries::shared().start(); });
    // The work at quit: every listed device gets the system's own settings back, and
    // the wheel's tap and scroller end their threads.
    AppLifecycle::addTerminationStep([] {
        DeviceManager::shared().restoreSystemDefaults();
        MouseEventTap::shared().stop();
    });

    AppLifecycle::addStartupStep(AppLifecycle::Phase::battery, [] {
        // The monitor itself does nothing on a machine without an internal battery.
        if (BatteryMonitor::shared().hasBattery())
            BatteryMonitor::shared().start();
    });

    PageRegistry::add(Page::devices, [] {
        return new DevicesView(DeviceManager::shared(), LogitechManager::shared(), PeripheralBatteries::shared(),
                               Permissions::shared());
    });
    PageRegistry::add(Page::battery, [] {
        return new BatteryView(BatteryMonitor::shared(), PeripheralBatteries::shared(), ChargeLimit::shared());
    });

    HomeFigureSources::add({
        [](HomeFigures& f) {
            if (const auto& info = BatteryMonitor::shared().info())
                f.battery =
                    HomeFigures::Battery{info->percent, info->charging, info->designCapacity, info->maxCapacity};
        },
        {},
        [](QObject* context, std::function<void()> changed) {
            QObject::connect(&BatteryMonitor::shared(), &BatteryMonitor::infoChanged, context, std::move(changed));
        },
    });
}
