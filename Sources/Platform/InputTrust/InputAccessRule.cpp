/*
 * Supplies the text of a udev rule and the shell pieces that put it to work, without running any
 * command itself. Paths pass through the system root and are quoted, so target() and applySteps()
 * can go into an administrator script as they are.
 */
#include "InputAccessRule.h"

#include "Admin.h"
#include "Roots.h"

#include <QFileInfo>

namespace InputAccessRule {

namespace {

// udevadm by its name, as root's search path finds it; under a test's system root
// the root's own copy, so a test never reaches the machine's devices.
QString udevadm()
{
    if (Roots::systemRoot().isEmpty())
        return QStringLiteral("udevadm");
    return Admin::shellQuote(Roots::system(QStringLiteral("/usr/bin/udevadm")));
}

} // namespace

QByteArray text()
{
    // Order matters, as udev works from top to bottom: the mark is set for the vendor's nodes,
    // cleared by the two exclusions, and only then turned into the tag. A node with interface
    // protocol 01 gets "1", then "", and stays untagged.
    return "# Written by QueldaToolkit: the user at the seat may read the mice and make input\n"
           "# events (the mouse settings' event tap), and talk to Logitech mice over HID++.\n"
           "KERNEL==\"uinput\", SUBSYSTEM==\"misc\", OPTIONS+=\"static_node=uinput\", TAG+=\"uaccess\"\n"
           "SUBSYSTEM==\"input\", KERNEL==\"event*\", ENV{ID_INPUT_MOUSE}==\"1\", TAG+=\"uaccess\"\n"
           "# Of a Logitech receiver or mouse on USB, only the raw node of its vendor\n"
           "# interface, where HID++ speaks: never a keyboard's or a mouse's own interface,\n"
           "# and never the node of a device paired to a receiver (a paired keyboard's\n"
           "# node carries its keys).\n"
           "SUBSYSTEM==\"hidraw\", KERNELS==\"0003:046D:*\", ENV{QUELDA_TOOLKIT_HIDPP}=\"1\"\n"
           "SUBSYSTEM==\"hidraw\", ATTRS{bInterfaceProtocol}==\"01|02\", ENV{QUELDA_TOOLKIT_HIDPP}=\"\"\n"
           "SUBSYSTEM==\"hidraw\", DEVPATH==\"*/0003:046D:*/0003:046D:*\", ENV{QUELDA_TOOLKIT_HIDPP}=\"\"\n"
           "SUBSYSTEM==\"hidraw\", ENV{QUELDA_TOOLKIT_HIDPP}==\"1\", TAG+=\"uaccess\"\n";
}

bool installed()
{
    return QFileInfo(Roots::system(QString::fromLatin1(path))).isFile();
}

QString target()
{
    return Admin::shellQuote(Roots::system(QString::fromLatin1(path)));
}

QString applySteps()
{
    const QString tool = udevadm();
    // The braces keep each `|| true` to its own command, so a failed reload still leads on to the
    // trigger and the whole ends in success.
    return QStringLiteral("{ %1 control --reload-rules || true; } && "
                          "{ %1 trigger --action=change --subsystem-match=input --subsystem-match=misc "
                          "--subsystem-match=hidraw || true; }")
        .arg(tool);
}

} // namespace InputAccessRule
