#pragma once

#include <QByteArrayView>

#include <optional>

// Reading the base block of a monitor's EDID, which comes from the monitor itself
// and is checked before use.
namespace Edid {

// The manufacturer code (three letters of five bits, "APP" = 0x0610), or absent when
// the bytes are not an EDID base block with its header and checksum.
std::optional<quint16> vendor(QByteArrayView edid);

// True when two EDIDs have the same base block (the first 128 bytes).
bool sameMonitor(QByteArrayView a, QByteArrayView b);

} // namespace Edid
