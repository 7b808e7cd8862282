#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// The HID manager: finds the connected devices of the wanted kinds, reports them
// as they come and go, and reports their input. Devices are named by a number that
// stays the same while the device is connected. Main thread: the callbacks run
// there, from the event loop.
class HidManager {
public:
    using Device = quint64;

    // A kind of device, as a usage on a usage page (1/2 a mouse, 1/6 a keyboard).
    struct Usage {
        int page = 0;
        int usage = 0;
        bool operator==(const Usage&) const = default;
    };

    struct Callbacks {
        std::function<void(Device)> matched;
        std::function<void(Device)> removed;
        // The device sent input (one call for a burst of values).
        std::function<void(Device)> input;
    };

    virtual ~HidManager() = default;

    virtual void setDeviceMatching(const QList<Usage>& matching) = 0;
    virtual void setCallbacks(Callbacks callbacks) = 0;
    // Starts reporting: the devices present now and later ones. True when input can
    // be read as well, which needs the right to watch input; without it the devices
    // are still reported, their input is not.
    virtual bool open() = 0;

    // A property of a reported device, under the names "VendorID", "ProductID",
    // "PrimaryUsagePage", "PrimaryUsage", "Product", "Transport"; nothing when the
    // device does not report it or is gone. Values are as the device gave them:
    // callers check their types.
    virtual std::optional<QVariant> property(Device device, const QString& key) const = 0;
    // The devices reported and not removed, in no particular order.
    virtual QList<Device> devices() const = 0;
    // The device's event nodes (/dev/input/event*), for readers that take its
    // events themselves.
    virtual QStringList eventNodes(Device device) const = 0;

    // A property value as an integer: only integer types count (not reals, Booleans
    // or texts).
    static std::optional<qint64> integer(const std::optional<QVariant>& value);
};
