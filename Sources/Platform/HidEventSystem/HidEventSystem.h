#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The HID event system's service clients: one per live input service, with
// properties that the system reads ("VendorID", "ProductID", "PrimaryUsagePage",
// "PrimaryUsage") and settings the program may change ("HIDMouseAcceleration",
// "UserKeyMapping"). Main thread.
class HidEventSystem {
public:
    using Service = quint64;

    virtual ~HidEventSystem() = default;
    // The current service clients; nothing when the list cannot be had.
    virtual std::optional<QList<Service>> services() = 0;
    virtual std::optional<QVariant> property(Service service, const QString& key) = 0;
    virtual void setProperty(Service service, const QString& key, const QVariant& value) = 0;
    // Waits until what was set is wherever it is kept.
    virtual void flush() {}
};
