/*
 * Feeds hand-built facts about input nodes to InputNodes::describe and compares the optional
 * record it returns with the expected one, so no real device is needed. A table row pairs the
 * facts made by node() with a map made by record(), or with nullopt where the node must yield
 * nothing. The usages to match are an argument of describe, and the closing checks narrow them to
 * show that they alone can drop a device.
 */
#include "InputNodes.h"
#include "OwnInputDevices.h"

#include <gtest/gtest.h>

namespace {

// Both pairs are on usage page 1: usage 2 is the one expected for mice, usage 6 the one for
// keyboards.
const QList<HidManager::Usage> miceAndKeyboards{{1, 2}, {1, 6}};

// A missing hidName and an empty one are different cases: nullopt falls back to the input name,
// while "" yields a record without a Product. The default phys is an ordinary USB path, so a row
// counts as one of our own devices only if it passes OwnInputDevices::phys itself.
InputNodes::Facts node(bool mouse, bool keyboard, QByteArray vendor, QByteArray product, QByteArray bus,
                       QByteArray inputName, std::optional<QByteArray> hidName,
                       QByteArray phys = "usb-0000:00:14.0-1/input0")
{
    InputNodes::Facts f;
    f.mouse = mouse;
    f.keyboard = keyboard;
    f.vendor = vendor;
    f.product = product;
    f.bustype = bus;
    f.name = inputName;
    f.hidName = hidName;
    f.phys = phys;
    return f;
}

} // namespace

// The udev facts of the device set become the records the device list is built from:
// numbers, kind, transport and the HID device's own name.
TEST(InputNodes, DescribesTheDeviceSet)
{
    struct Case {
        const char* what;
        InputNodes::Facts facts;
        std::optional<QVariantMap> expected;
    };
    // An absent value leaves its key out of the map, because a key holding a null value would not
    // compare equal to a missing key.
    auto record = [](qint64 usage, std::optional<qint64> vendor, std::optional<qint64> product, const char* name,
                     const char* transport) {
        QVariantMap m{{"PrimaryUsagePage", qint64(1)}, {"PrimaryUsage", usage}};
        if (vendor)
            m.insert("VendorID", *vendor);
        if (product)
            m.insert("ProductID", *product);
        if (name)
            m.insert("Product", QString::fromUtf8(name));
        if (transport)
            m.insert("Transport", QString::fromUtf8(transport));
        return m;
    };
    // Ids are hexadecimal text in the facts and numbers in the record: "046d" is 4*256 + 6*16 + 13
    // = 1133. Of the ids that must not parse, "zz" has no hex digits and "123456789" needs more
    // than 32 bits.
    const Case cases[] = {
        {"receiver mouse: the HID name, not the node's suffixed one",
         node(true, false, "046d", "c52b", "0003", "Logitech USB Receiver Mouse", "Logitech USB Receiver"),
         record(2, 1133, 50475, "Logitech USB Receiver", "USB")},
        {"receiver keyboard interface, same numbers",
         node(false, true, "046d", "c52b", "0003", "Logitech USB Receiver Keyboard", "Logitech USB Receiver"),
         record(6, 1133, 50475, "Logitech USB Receiver", "USB")},
        {"Bluetooth keyboard with a Chinese name",
         node(false, true, "05ac", "024f", "0005", "罗技键盘 Keyboard", "罗技键盘"),
         record(6, 1452, 591, "罗技键盘", "Bluetooth")},
        {"a device without a name", node(true, false, "1234", "0001", "0003", " Mouse", ""),
         record(2, 4660, 1, nullptr, "USB")},
        {"a mouse that can also type counts once, as a mouse",
         node(true, true, "1532", "0084", "0003", "Razer DeathAdder", "Razer DeathAdder"),
         record(2, 5426, 132, "Razer DeathAdder", "USB")},
        {"a built-in keyboard that is not HID keeps its input name",
         node(false, true, "0001", "0001", "0011", "AT Translated Set 2 keyboard", std::nullopt),
         record(6, 1, 1, "AT Translated Set 2 keyboard", "PS/2")},
        {"numbers that do not parse are left out, an unknown bus has no transport",
         node(true, false, "zz", "123456789", "0006", "Mouse", "Mouse"),
         record(2, std::nullopt, std::nullopt, "Mouse", nullptr)},
        {"our own devices are never listed",
         node(true, false, "0000", "0000", "0006", "QueldaToolkit", std::nullopt, OwnInputDevices::phys), std::nullopt},
        {"a touchpad is neither", node(false, false, "04f3", "3140", "0018", "ELAN Touchpad", "ELAN Touchpad"),
         std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = InputNodes::describe(c.facts, miceAndKeyboards);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // Matching only mice leaves the keyboards out.
    EXPECT_FALSE(InputNodes::describe(cases[1].facts, {{1, 2}}));
    // The mouse passes the same narrowed list, so the check before this cannot succeed merely
    // because describe rejects everything.
    EXPECT_TRUE(InputNodes::describe(cases[0].facts, {{1, 2}}));
}
