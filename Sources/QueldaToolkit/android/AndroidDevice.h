#pragma once

#include <QList>
#include <QString>

// One phone as the adb tool lists it.
struct AndroidDevice {
    // A USB serial number, an address and port ("192.168.1.5:5555"), or a network
    // service name beginning "adb-".
    QString serial;
    // The tool's state word: "device" (ready), "unauthorized", "authorizing",
    // "offline", … kept as the tool prints it.
    QString state;
    // The model with "_" shown as spaces; the serial when the tool names none.
    QString model;

    const QString& id() const { return serial; }
    bool ready() const { return state == QLatin1String("device"); }
    // The state of a phone this user has no right to open (no udev rule for it).
    static QString noPermissions() { return QStringLiteral("no permissions"); }
    // Reached over the network rather than by cable.
    bool wireless() const;

    friend bool operator==(const AndroidDevice&, const AndroidDevice&) = default;
};
