#pragma once

#include <QByteArray>
#include <QString>

// The udev rule that gives the user at the seat what the mouse features need: the
// input-event device /dev/uinput, the mice's event nodes and the hidraw nodes of
// Logitech receivers, through udev's seat access (uaccess). Its name sorts before
// 73-seat-late.rules, which turns the tag into access; a later name would be
// ignored. Installing it lets any program of this user read mouse input and make
// input events, which the confirmation says.
namespace InputAccessRule {

constexpr auto path = "/etc/udev/rules.d/70-quelda-toolkit.rules";

// The rule file, as installed.
QByteArray text();

// The rule is in place (inside the system root).
bool installed();

// The administrator scripts that put the rule in place, or take it out, and have
// udev apply the change to the devices already there. The rule's text travels
// inside the install script and is checked by its digest in a folder root made
// for it before it is installed; nothing in either script comes from the user.
QString installScript();
QString removeScript();

} // namespace InputAccessRule
