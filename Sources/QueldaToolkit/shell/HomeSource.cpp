#include "HomeSource.h"

#ifdef QUELDA_HAVE_MONITOR
#include "SystemMonitor.h"
#endif
#ifdef QUELDA_HAVE_DEVICES
#include "BatteryMonitor.h"
#endif

namespace {

class LiveHomeSource : public HomeSource {
public:
    explicit LiveHomeSource(QObject* parent)
        : HomeSource(parent)
    {
#ifdef QUELDA_HAVE_MONITOR
        connect(&SystemMonitor::shared(), &SystemMonitor::changed, this, &HomeSource::changed);
#endif
#ifdef QUELDA_HAVE_DEVICES
        connect(&BatteryMonitor::shared(), &BatteryMonitor::infoChanged, this, &HomeSource::changed);
#endif
    }

    HomeFigures figures() const override
    {
        HomeFigures f;
#ifdef QUELDA_HAVE_MONITOR
        const SystemMonitor& m = SystemMonitor::shared();
        f.cpu = m.cpu();
        f.memoryUsed = m.memoryUsed();
        f.memoryTotal = m.memoryTotal();
        f.pressure = m.pressure();
        f.diskFree = m.diskFree();
        f.diskTotal = m.diskTotal();
        f.diskUsedPercent = m.diskUsedPercent();
#endif
#ifdef QUELDA_HAVE_DEVICES
        if (const auto& info = BatteryMonitor::shared().info())
            f.battery = HomeFigures::Battery{info->percent, info->charging, info->designCapacity, info->maxCapacity};
#endif
        return f;
    }

    void start() override
    {
#ifdef QUELDA_HAVE_MONITOR
        SystemMonitor::shared().start();
#endif
    }
};

} // namespace

HomeSource* HomeSource::live(QObject* parent)
{
    return new LiveHomeSource(parent);
}
