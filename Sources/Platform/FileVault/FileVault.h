#pragma once

#include "Process.h"

#include <QStringList>

// Stand-in for the disk-encryption tool "fdesetup". Here the home folder counts as
// encrypted when the file system it lies on is backed by a dm-crypt mapping: the
// block device's sysfs entry has a dm/uuid beginning "CRYPT-", found on the device
// itself or on any device below it (through "slaves", so LVM or RAID on top of an
// encrypted volume count too). Read through the system root.
namespace FileVault {

// True when the home folder lies on an encrypted volume.
bool homeIsEncrypted();

// "fdesetup status" prints "FileVault is On." or "FileVault is Off."; anything
// else is refused as the tool refuses it.
Process::Result fdesetup(const QStringList& args);

} // namespace FileVault
