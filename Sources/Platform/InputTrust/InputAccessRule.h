#pragma once

#include <QByteArray>
#include <QString>

// The udev rule that gives the user at the seat what the mouse features need: the
// input-event device /dev/uinput, the mice's event nodes and the hidraw node of the
// HID++ interface of Logitech receivers and mice, through udev's seat access
// (uaccess). Its name sorts before 73-seat-late.rules, which turns the tag into
// access; a later name would be ignored. Installing it lets any program of this
// user read mouse input and make input events, and read what a keyboard paired to
// a receiver types (its keys pass the receiver's HID++ interface, which udev cannot
// tell apart), which the confirmation says.
namespace InputAccessRule {

constexpr auto path = "/etc/udev/rules.d/70-quelda-toolkit.rules";

// The rule file, as installed.
QByteArray text();

// The rule is in place (inside the system root).
bool installed();

// The rule's place as one shell word for an administrator script (inside the
// system root).
QString target();

// The steps that reload udev's rules and replay the events of the devices already
// there, so the access applies in the running session; each may fail without
// failing the script (the rule then applies at the next plugging in or login).
QString applySteps();

} // namespace InputAccessRule
