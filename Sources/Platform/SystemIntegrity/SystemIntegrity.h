#pragma once

#include "Process.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

// Stand-in for the integrity protection tool "csrutil". What protects the system's
// own code from a root process here is the kernel's: Secure Boot (the firmware
// starts only a signed boot loader and kernel, whose lockdown then refuses
// unsigned modules and writes to kernel memory) or a lockdown mode set by other
// means. Protection counts as on when the firmware's SecureBoot variable says it
// is enabled, or /sys/kernel/security/lockdown has a mode other than "none"
// selected. Read through the system root.
namespace SystemIntegrity {

bool enabled();

// The SecureBoot variable's content (four attribute bytes, then the value):
// absent when it is too short to hold one.
std::optional<bool> secureBoot(const QByteArray& variable);

// The selected mode of the lockdown file ("[none] integrity confidentiality");
// empty when none is marked.
QString lockdownMode(const QByteArray& text);

// "csrutil status" prints "System Integrity Protection status: enabled." or
// "… disabled."; anything else is refused as the tool refuses it.
Process::Result csrutil(const QStringList& args);

} // namespace SystemIntegrity
