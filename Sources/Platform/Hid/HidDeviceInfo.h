#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the system tells about one hidraw node before it is opened.
struct HidDeviceInfo {
    quint64 identity = 0; // the node's device number: stable while the device is attached
    QString node;         // "/dev/hidraw3"
    quint16 bus = 0;      // 0x03 USB, 0x05 Bluetooth
    quint16 vendor = 0;
    quint16 product = 0;
    QString name; // as the device or its driver names it
    QByteArray reportDescriptor;
    // The device the HID device hangs from: a USB interface ("usb", "usb_interface"),
    // a Bluetooth link ("bluetooth", "link"), BlueZ's uhid ("misc"), or another HID
    // device ("hid") when a driver made it, as a receiver's driver does for each paired
    // device.
    QString parentSubsystem;
    QString parentType;

    // Reads the HID device above a hidraw node's sysfs folder
    // ("/sys/devices/…/0003:046D:C52B.0003/hidraw/hidraw0"): its identifiers and name
    // from "uevent", its "report_descriptor" (world-readable, so this works for nodes
    // that cannot be opened) and its parent. Absent when the folder is not below a
    // HID device. Files are read with fixed bounds; a field that does not parse stays
    // empty. `identity` and `node` are left for the caller.
    static std::optional<HidDeviceInfo> fromSysfs(const QString& hidrawSysPath);
};
