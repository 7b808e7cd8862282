#pragma once

#include "HidManager.h"

#include <QByteArray>
#include <QVariantMap>

#include <optional>

// How an input device found through udev becomes a HID device record.
namespace InputNodes {

// What udev knows of one event node (/dev/input/eventN), all of it outside data.
struct Facts {
    bool mouse = false;    // ID_INPUT_MOUSE
    bool keyboard = false; // ID_INPUT_KEYBOARD
    // Of the node's input device: id/vendor, id/product, id/bustype (hex), name, phys.
    QByteArray vendor;
    QByteArray product;
    QByteArray bustype;
    QByteArray name;
    QByteArray phys;
    // HID_NAME of the HID device above it, when there is one.
    std::optional<QByteArray> hidName;
};

// The device's properties ("VendorID", "ProductID", "PrimaryUsagePage",
// "PrimaryUsage", "Product", "Transport"), or nothing when the node is not of a kind
// the matching asks for or is one of our own devices. A mouse node is a mouse even
// when it can also type (as gaming mice can); a node of both kinds counts once.
// The name is the HID device's: the kernel names the input devices under it after
// it with " Mouse" or " Keyboard" added. Devices that are not HID (a laptop's
// built-in keyboard) have only the input device's name. Numbers that do not parse
// are left out, as a device that reports none.
std::optional<QVariantMap> describe(const Facts& facts, const QList<HidManager::Usage>& matching);

// The transport of a bus type ("USB", "Bluetooth", …); empty for others.
QString transport(unsigned bustype);

} // namespace InputNodes
