#pragma once

#include <QStringList>

// Turning every display off at once, as the power button of a display does: the X
// server's DPMS "off" level. Any thread.
namespace DisplaySleep {

// False when no X server with DPMS is reachable.
bool now();

// The `pmset` command of the desktop the program was written for, for its one use
// here: "displaysleepnow". Returns the exit status; anything else is a usage error.
int pmset(const QStringList& args);

} // namespace DisplaySleep
