#pragma once

#include "PeripheralBattery.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

class QObject;

// The menu-bar panel's places for the services of other subsystems. Each stays
// empty, and its part of the panel hidden, until the application wires the
// subsystem that owns the service (registerSubsystems):
//   - batteries: the peripheral batteries (devices, PeripheralBatteries);
//   - keepAwake: keep-awake (utilities, KeepAwake);
//   - showLauncher: the full-screen launcher (launcher, LaunchpadPanel).
struct MenuPanelPlaces {
    // Calls `changed` on the main thread, for as long as `context` lives, whenever
    // the service's state changes.
    using Observe = std::function<void(QObject* context, std::function<void()> changed)>;

    struct Batteries {
        std::function<QList<PeripheralBattery>()> items;
        Observe observe;
        explicit operator bool() const { return bool(items); }
    } batteries;

    struct KeepAwake {
        std::function<bool()> active;
        std::function<std::optional<QDateTime>()> until;
        // Minutes, or nothing for no limit.
        std::function<void(std::optional<int> minutes)> start;
        std::function<void()> stop;
        // Why a start could hold nothing here; absent when it can (or unset).
        std::function<std::optional<QString>()> unavailable;
        Observe observe;
        explicit operator bool() const { return active && start && stop; }
    } keepAwake;

    std::function<void()> showLauncher;
};
