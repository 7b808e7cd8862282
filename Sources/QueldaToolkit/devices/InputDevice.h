#pragma once

#include <QHashFunctions>
#include <QString>

// The kind of an input device; its raw value is the stored and sorted text.
enum class DeviceKind { mouse, keyboard };

QString rawValue(DeviceKind kind);

// One connected mouse or keyboard. Its id ("76:801:Mouse": vendor, product and
// name, the numbers in decimal) is the key of the stored profiles, so it is built
// only by makeId.
struct InputDevice {
    QString id;
    QString name;
    qint64 vendorID = 0;
    qint64 productID = 0;
    DeviceKind kind = DeviceKind::keyboard;
    QString transport;

    static QString makeId(qint64 vendorID, qint64 productID, const QString& name);
    // A mouse of Apple's two vendor numbers (0x05AC, 0x004C).
    bool isAppleMouse() const { return vendorID == 0x05AC || vendorID == 0x004C; }

    bool operator==(const InputDevice&) const = default;
};

size_t qHash(const InputDevice& device, size_t seed = 0);
