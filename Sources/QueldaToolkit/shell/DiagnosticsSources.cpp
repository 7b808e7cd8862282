#include "DiagnosticsSources.h"

#include "Diagnostics.h"

#ifdef QUELDA_HAVE_MONITOR
#include "SystemMonitor.h"
#endif

#include <mutex>

namespace DiagnosticsSources {

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Diagnostics::Sources sources;
#ifdef QUELDA_HAVE_MONITOR
        sources.cpuTemperature = [] { return SystemMonitor::shared().cpuTemperature(); };
        sources.fanRPM = [] { return SystemMonitor::shared().fanRPM(); };
#endif
        Diagnostics::setSources(std::move(sources));
    });
}

} // namespace DiagnosticsSources
