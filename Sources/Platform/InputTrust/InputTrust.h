#pragma once

#include <QStringList>

#include <functional>

// The two rights over the user's input that the desktop the program was written for
// grants per application. Here both are file permissions of the input devices, so
// the answers are what this process may really open.
namespace InputTrust {

// Input Monitoring: the program may read the mice: every mouse's event node is
// readable (with no mouse nothing is withheld). Keyboards are never read.
bool inputMonitoring();

// Accessibility: the event tap can run: it reads every mouse's event node and
// sends what it passes on and what it makes through a writable /dev/uinput.
bool accessibility();

// The event nodes of the mice (udev's ID_INPUT_MOUSE), this program's own devices
// left out, inside the system root.
QStringList mouseNodes();
// Replaces the mice's listing (tests); an empty function gives udev's back.
void setMouseNodes(std::function<QStringList()> list);

} // namespace InputTrust
