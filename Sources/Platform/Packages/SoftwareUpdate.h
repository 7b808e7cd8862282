#pragma once

#include <QVariantMap>

// The system's software update preferences as the update service would keep them,
// answered from APT: "AutomaticCheckEnabled" is whether APT refreshes its package
// lists by itself (APT::Periodic::Update-Package-Lists set and not "0"), and
// "CriticalUpdateInstall" whether security updates are installed by themselves
// (the unattended-upgrades package installed and APT::Periodic::Unattended-Upgrade
// set and not "0"). Both are off while APT::Periodic::Enable is "0", the master
// switch of APT's daily job. Both are always present as Booleans: APT's default
// for an unset period is off. Read through the system root.
namespace SoftwareUpdate {

QVariantMap preferences();

} // namespace SoftwareUpdate
