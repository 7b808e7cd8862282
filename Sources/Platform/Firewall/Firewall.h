#pragma once

#include "Process.h"

#include <QStringList>

#include <optional>

// Stand-in for the application firewall's tool "socketfilterfw". The firewall is
// on when any of the distribution's firewalls filters incoming connections: ufw
// (its /etc/ufw/ufw.conf says ENABLED=yes), firewalld (asked over the system bus
// whether it runs), or an nftables ruleset, Debian's own firewall: the kernel's
// ruleset as "nft list ruleset" prints it where that is allowed (an administrator
// only), else /etc/nftables.conf while the nftables service is enabled. All are
// read through the system root.
namespace Firewall {

// True when the firewall filters incoming connections.
bool enabled();

// An nftables ruleset (as nft prints it, or as a file written for "nft -f")
// filters incoming connections: a base chain of an ip, ip6 or inet table hooked
// into input has the policy drop, or a rule that drops or rejects (in the chain or
// in one it jumps to).
bool nftablesFilters(const QByteArray& ruleset);

// ufw's switch from the text of ufw.conf: absent when the file does not set it.
std::optional<bool> ufwEnabled(const QByteArray& conf);

// "socketfilterfw --getglobalstate" prints "Firewall is enabled. (State = 1)" or
// "Firewall is disabled. (State = 0)"; anything else is refused.
Process::Result socketfilterfw(const QStringList& args);

} // namespace Firewall
