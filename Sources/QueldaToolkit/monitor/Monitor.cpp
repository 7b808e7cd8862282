#include "Monitor.h"

#include "AppLifecycle.h"
#include "DiskView.h"
#include "FloatingPanel.h"
#include "HardwareView.h"
#include "HomeFigures.h"
#include "Localization.h"
#include "MenuBarSections.h"
#include "MenuPanel.h"
#include "MonitorView.h"
#include "PageRegistry.h"
#include "PrivacyMonitor.h"
#include "ProcessMonitor.h"
#include "ProcessesView.h"
#include "SettingsSections.h"
#include "SmartAlerts.h"
#include "SpeedTest.h"
#include "SystemMonitor.h"

void registerMonitor(DiskAnalyzer& disk)
{
    PageRegistry::add(Page::processes, [] { return new ProcessesView(ProcessMonitor::shared()); });
    PageRegistry::add(Page::disk, [&disk] { return new DiskView(disk); });

    AppLifecycle::addStartupStep(AppLifecycle::Phase::systemMonitor, [] { SystemMonitor::shared().start(); });
    // The sound server's listener is a child process, which must not outlive us.
    AppLifecycle::addTerminationStep([] { PrivacyMonitor::shared().stop(); });

    HomeFigureSources::add({
        [](HomeFigures& f) {
            const SystemMonitor& m = SystemMonitor::shared();
            f.cpu = m.cpu();
            f.memoryUsed = m.memoryUsed();
            f.memoryTotal = m.memoryTotal();
            f.pressure = m.pressure();
            f.diskFree = m.diskFree();
            f.diskTotal = m.diskTotal();
            f.diskUsedPercent = m.diskUsedPercent();
        },
        [] { SystemMonitor::shared().start(); },
        [](QObject* context, std::function<void()> changed) {
            QObject::connect(&SystemMonitor::shared(), &SystemMonitor::changed, context, std::move(changed));
        },
    });

    SettingsSections::add([] {
        SettingsSections::Section alerts{
            L("智能提醒"),
            L("磁盘可用空间低于 10 GB、内存压力持续偏高、CPU 超过 95°C、某个程序连续 5 分钟占满 CPU 时提醒，同类提醒 30 分钟内不重复。"),
            {}};
        // The switches of the alert kinds, in their case order.
        for (SmartAlerts::Kind kind : SmartAlerts::allKinds())
            alerts.toggles.append(
                {SmartAlerts::title(kind), QStringLiteral("alert.") + SmartAlerts::rawValue(kind), true, {}, {}});
        return alerts;
    });
    SettingsSections::add([] {
        // Switching a watch on asks for permission to notify.
        return SettingsSections::Section{
            L("隐私监控"),
            L("只检测设备“是否正在被使用”，本应用不会打开摄像头或麦克风。macOS 自身也会在菜单栏显示绿色/橙色圆点。"),
            {{L("摄像头被打开时通知我"),
              QStringLiteral("watchCamera"),
              false,
              &PrivacyMonitor::requestNotificationPermission,
              {}},
             {L("麦克风被打开时通知我（并显示是哪个应用）"),
              QStringLiteral("watchMic"),
              false,
              &PrivacyMonitor::requestNotificationPermission,
              {}}}};
    });
}

void registerMonitorSurfaces(MonitorShell& shell, const MenuPanelPlaces& places)
{
    PageRegistry::add(Page::monitor, [] { return new MonitorView(SystemMonitor::shared(), SpeedTest::shared()); });
    PageRegistry::add(Page::hardware, [] { return new HardwareView(SystemMonitor::shared()); });
    MenuBarSections::add([&shell, places] {
        return new MenuPanel(SystemMonitor::shared(), PrivacyMonitor::shared(), SpeedTest::shared(), shell, places);
    });
    // The application delegate shows or hides the window in its floating-panel phase
    // and after each change of the user defaults.
    FloatingPanel::shared().setShell(&shell);
}
