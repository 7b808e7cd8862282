#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

class QObject;

// The live figures the home dashboard shows, gathered from the subsystems that
// measure them (or from a test).
struct HomeFigures {
    double cpu = 0; // 0…1
    quint64 memoryUsed = 0;
    quint64 memoryTotal = 0;
    int pressure = 1; // 1 normal, 2 warning, 4 critical
    qint64 diskFree = 0;
    qint64 diskTotal = 1;
    double diskUsedPercent = 0; // a fraction despite the name
    struct Battery {
        int percent = 0;
        bool charging = false;
        int designCapacity = 0;
        int maxCapacity = 0;
    };
    std::optional<Battery> battery;
};

// Where the dashboard's figures come from. Each subsystem that measures some of
// them adds one source when it registers; a figure no source fills keeps its
// default above. Main thread only.
namespace HomeFigureSources {

struct Source {
    // Writes this source's figures.
    std::function<void(HomeFigures&)> read;
    // Starts sampling; called each time the dashboard is shown. May be empty.
    std::function<void()> start;
    // Calls `changed` whenever this source's figures change, for as long as
    // `context` lives.
    std::function<void(QObject* context, std::function<void()> changed)> watch;
};

void add(Source source);
// Every source, in the order added.
const std::vector<Source>& all();
// Forgets every source (tests).
void clear();

} // namespace HomeFigureSources
