#pragma once

#include <functional>

// The work each subsystem adds to the application's start and end. The
// application delegate runs the start-up steps once launching has finished, phase
// by phase in the order below and, within a phase, in the order the steps were
// added; the termination steps run when the application quits. Main thread only.
namespace AppLifecycle {

// The start-up order of the delegate.
enum class Phase {
    systemMonitor, // start the live system monitor
    floatingPanel, // show or order out the floating statistics window
    devices,       // device manager, Logitech manager, peripheral batteries
    battery,       // the internal battery's history, state and timer
    utilities,     // window snapping and clipboard history follow their settings
    launcher,      // the full-screen launcher
    wallpaper,     // the wallpaper manager
    servicesMenu,  // the wallpaper Services provider and the Services menu
    updater,       // the shared updater
};
constexpr Phase phases[] = {Phase::systemMonitor, Phase::floatingPanel, Phase::devices,
                            Phase::battery,       Phase::utilities,     Phase::launcher,
                            Phase::wallpaper,     Phase::servicesMenu,  Phase::updater};

void addStartupStep(Phase phase, std::function<void()> step);
void addTerminationStep(std::function<void()> step);

// Runs the start-up steps of one phase.
void runStartup(Phase phase);
void runTermination();

// Forgets every step (tests).
void clear();

} // namespace AppLifecycle
