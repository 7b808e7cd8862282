#pragma once

#include <QList>
#include <QString>

#include <optional>

// The USB devices attached now, as the kernel lists them under
// "/sys/bus/usb/devices" (inside the system root). Interfaces ("1-1:1.0") are not
// devices and are left out.
namespace UsbRegistry {

struct Device {
    QString name;                    // the kernel's name of the device ("1-1", "usb2")
    std::optional<int> vendorId;     // absent when unreadable or not a 16-bit hexadecimal number
    std::optional<QString> product;  // the device's own product name, when it reports one
    std::optional<QString> serial;   // the device's serial number, when it reports one
    std::optional<int> busNumber;    // where the device sits now ("busnum", "devnum"); a
    std::optional<int> deviceNumber; // device plugged in again gets a new number
    QList<int> interfaceClasses;     // the class of each of its interfaces (6: still image)
};

// In the kernel's order of names; an unreadable folder gives an empty list.
QList<Device> devices();

} // namespace UsbRegistry
