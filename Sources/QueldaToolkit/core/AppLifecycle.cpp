#include "AppLifecycle.h"

#include <utility>
#include <vector>

namespace AppLifecycle {

namespace {

struct Steps {
    std::vector<std::pair<Phase, std::function<void()>>> startup;
    std::vector<std::function<void()>> termination;
};

Steps& steps()
{
    static Steps s;
    return s;
}

} // namespace

void addStartupStep(Phase phase, std::function<void()> step)
{
    steps().startup.emplace_back(phase, std::move(step));
}

void addTerminationStep(std::function<void()> step)
{
    steps().termination.push_back(std::move(step));
}

void runStartup(Phase phase)
{
    for (const auto& [stepPhase, step] : steps().startup) {
        if (stepPhase == phase)
            step();
    }
}

void runTermination()
{
    for (const auto& step : steps().termination)
        step();
}

void clear()
{
    steps() = {};
}

} // namespace AppLifecycle
