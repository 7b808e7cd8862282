#pragma once

#include <QString>

#include <optional>

// The selected phone's display settings, as the phone reports them.
struct AndroidLook {
    QString night;                 // "no", "yes", "auto", or the phone's own word
    std::optional<QString> accent; // preset colour, six upper-case hex digits
    double fontScale = 1.0;
    int physicalDensity = 0;
    int density = 0;
    double animation = 1.0;
    int sdk = 0;
    friend bool operator==(const AndroidLook&, const AndroidLook&) = default;
};
