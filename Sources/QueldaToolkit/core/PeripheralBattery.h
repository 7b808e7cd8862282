#pragma once

#include <QString>

// The battery level of one connected peripheral (a mouse, a keyboard, headphones),
// as the peripheral-battery collector reports it and the battery rows show it.
// Its name is also its identity: a list holds each name once.
struct PeripheralBattery {
    QString name;
    int percent = 0; // 0 to 100
    bool charging = false;
    QString icon; // a symbol name ("computermouse", "keyboard", …)

    bool operator==(const PeripheralBattery&) const = default;
};
