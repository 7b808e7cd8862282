#pragma once

#include "Process.h"

#include <QStringList>

#include <optional>

// Stand-in for the application firewall's tool "socketfilterfw". The firewall
// here is the one the distribution manages: ufw when it is installed (its
// /etc/ufw/ufw.conf says ENABLED=yes or no), else firewalld, asked over the system
// bus whether it runs. Both are read through the system root.
namespace Firewall {

// True when the firewall filters incoming connections.
bool enabled();

// ufw's switch from the text of ufw.conf: absent when the file does not set it.
std::optional<bool> ufwEnabled(const QByteArray& conf);

// "socketfilterfw --getglobalstate" prints "Firewall is enabled. (State = 1)" or
// "Firewall is disabled. (State = 0)"; anything else is refused.
Process::Result socketfilterfw(const QStringList& args);

} // namespace Firewall
