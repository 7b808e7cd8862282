/*
 * Reads and writes device properties through XInput 2, for the pointer settings and for the list
 * of keyboards. Each pointer call gets the display and the atoms anew from xinputDisplay(), and a
 * null display ends it with an empty result. Devices are listed first and their properties read
 * one by one, so a device can vanish in between; an error trap therefore covers these requests.
 * property() checks type, format and length before callers copy bytes into numbers.
 */
#include "KeyboardMirror.h"
#include "LibinputPointers.h"

#include "X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cstring>
#include <optional>

namespace {

struct Atoms {
    Atom productId = None;
    Atom speed = None;
    Atom profile = None;
    Atom floatType = None;
};

// XInput 2 properties come as packed items of the given format.
std::optional<QByteArray> property(Display* display, int device, Atom name, Atom type, int format, int items)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<QByteArray> out;
    // The requested length is in 32-bit units, so for 8-bit items a reply can hold up to four
    // times `items`; the count check refuses such a value. Two items of format 32 give 2 * 32 / 8
    // = 8 bytes.
    if (XIGetProperty(display, device, name, 0, items, False, type, &actualType, &actualFormat, &count, &after, &data)
            == Success
        && actualType == type && actualFormat == format && data && count >= 1 && int(count) <= items)
        out = QByteArray(reinterpret_cast<const char*>(data), int(count) * format / 8);
    // Xlib may hand over data even when the type or format does not match, so it is freed on every
    // path.
    if (data)
        XFree(data);
    return out;
}

Display* xinputDisplay(Atoms* atoms)
{
    Display* display = X11Connection::display();
    if (!display)
        return nullptr;
    int opcode, event, error, major = 2, minor = 0;
    // The version query also announces the version this client speaks, here 2.0, which XInput 2
    // expects before its other requests.
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)
        || XIQueryVersion(display, &major, &minor) != Success)
        return nullptr;
    // Atoms that do not exist yet mean no device has the property.
    atoms->productId = XInternAtom(display, "Device Product ID", True);
    atoms->speed = XInternAtom(display, "libinput Accel Speed", True);
    atoms->profile = XInternAtom(display, "libinput Accel Profile Enabled", True);
    atoms->floatType = XInternAtom(display, "FLOAT", True);
    // One missing atom is enough to give up, since every caller here needs the full set.
    if (atoms->productId == None || atoms->speed == None || atoms->profile == None || atoms->floatType == None)
        return nullptr;
    return display;
}

} // namespace

bool XInputLibinputPointers::available()
{
    Atoms atoms;
    return xinputDisplay(&atoms) != nullptr;
}

QList<LibinputPointers::Pointer> XInputLibinputPointers::pointers()
{
    Atoms atoms;
    Display* display = xinputDisplay(&atoms);
    if (!display)
        return {};
    X11Connection::ErrorTrap trap(display);
    QList<Pointer> out;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; devices && i < count; ++i) {
        // Master pointers are the server's cursors, not input devices; a floating slave is a
        // device attached to no master.
        if (devices[i].use != XISlavePointer && devices[i].use != XIFloatingSlave)
            continue;
        const int id = devices[i].deviceid;
        const auto ids = property(display, id, atoms.productId, XA_INTEGER, 32, 2);
        const auto speed = property(display, id, atoms.speed, atoms.floatType, 32, 1);
        const auto profile = property(display, id, atoms.profile, XA_INTEGER, 8, 3);
        // Skips devices without the libinput properties, and pins the sizes that the copies below
        // rely on. The profile may have two or three bytes.
        if (!ids || ids->size() != 8 || !speed || speed->size() != 4 || !profile || profile->size() < 2)
            continue;
        Pointer p;
        p.id = id;
        std::uint32_t numbers[2];
        // Copied rather than cast, since the byte array promises no alignment for integers. The
        // vendor comes first, then the product; being unsigned, they stay positive in 64 bits.
        std::memcpy(numbers, ids->constData(), sizeof numbers);
        p.vendor = numbers[0];
        p.product = numbers[1];
        std::memcpy(&p.speed, speed->constData(), sizeof p.speed);
        p.profile = *profile;
        out.append(p);
    }
    if (devices)
        XIFreeDeviceInfo(devices);
    return out;
}

void XInputLibinputPointers::set(int id, float speed, const QByteArray& profile)
{
    Atoms atoms;
    Display* display = xinputDisplay(&atoms);
    if (!display)
        return;
    X11Connection::ErrorTrap trap(display);
    XIChangeProperty(display, id, atoms.profile, XA_INTEGER, 8, XIPropModeReplace,
                     reinterpret_cast<unsigned char*>(const_cast<char*>(profile.constData())), int(profile.size()));
    // XInput 2 takes 32-bit items packed, so the float's own four bytes are passed, without the
    // widening to long that core X properties need.
    XIChangeProperty(display, id, atoms.speed, atoms.floatType, 32, XIPropModeReplace,
                     reinterpret_cast<unsigned char*>(&speed), 1);
}

// Does not use xinputDisplay(), because that also demands the libinput atoms; keyboards need just
// the product numbers and are listed without libinput too.
QList<KeyboardMirror::XDevice> KeyboardMirror::xinputKeyboards()
{
    Display* display = X11Connection::display();
    int opcode, event, error, major = 2, minor = 0;
    if (!display || !XQueryExtension(display, "XInputExtension", &opcode, &event, &error)
        || XIQueryVersion(display, &major, &minor) != Success)
        return {};
    const Atom productId = XInternAtom(display, "Device Product ID", True);
    if (productId == None)
        return {};
    X11Connection::ErrorTrap trap(display);
    QList<XDevice> out;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; devices && i < count; ++i) {
        // Takes keyboards attached to a master; floating ones are left out.
        if (devices[i].use != XISlaveKeyboard)
            continue;
        const auto ids = property(display, devices[i].deviceid, productId, XA_INTEGER, 32, 2);
        if (!ids || ids->size() != 8)
            continue;
        std::uint32_t numbers[2];
        std::memcpy(numbers, ids->constData(), sizeof numbers);
        out.append({devices[i].deviceid, numbers[0], numbers[1]});
    }
    if (devices)
        XIFreeDeviceInfo(devices);
    return out;
}
