#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// One snapshot of the internal battery. Read from the battery controller's
// registry dictionary, which on this system is built from the kernel's
// power-supply class (/sys/class/power_supply) with the same keys and units.
struct BatteryInfo {
    int percent = 0;
    bool charging = false;
    bool pluggedIn = false;
    bool fullyCharged = false;
    int cycleCount = 0;
    int designCapacity = 0; // mAh
    int maxCapacity = 0;    // mAh
    // °C; most laptop batteries report none to the kernel.
    std::optional<double> temperature;
    double voltage = 0;     // V
    double amperage = 0;    // A, negative while discharging
    std::optional<int> adapterWatts;
    std::optional<QString> adapterName;
    std::optional<int> minutesLeft;   // on battery, until it is empty
    std::optional<int> minutesToFull; // while charging, until it is full

    // The internal battery now, or nothing when the machine has none.
    static std::optional<BatteryInfo> read();
    // The snapshot of one registry dictionary; nothing unless BatteryInstalled is true.
    static std::optional<BatteryInfo> fromRegistry(const QVariantMap& registry);
    // The registry dictionary of the first installed battery under the system
    // root's power-supply class; empty when there is none.
    static QVariantMap registry();
    // One attribute file of a power-supply folder (at most 4 KiB, trimmed), and as a number.
    static QString attribute(const QString& dir, const char* name);
    static std::optional<qint64> numberAttribute(const QString& dir, const char* name);

    // Derived figures shown by the battery page.
    double healthRatio() const { return designCapacity >= 1 ? double(maxCapacity) / designCapacity : 0; }
    bool healthWarning() const { return designCapacity < 1 || healthRatio() < 0.8; }
    double watts() const;
};
