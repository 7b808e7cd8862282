#pragma once

#include "Displays.h"

#include <QByteArray>
#include <QStringList>

// DDC/CI, the VESA channel over which a computer sets a monitor's controls: Set VCP
// Feature messages written to the monitor (7-bit address 0x37) from the host's
// source address 0x51. The n-th monitor that is not an Apple display (its
// `ddcIndex`) is driven through the n-th channel.
namespace DDC {

constexpr quint8 brightness = 0x10; // luminance
constexpr quint8 volume = 0x62;     // speaker volume
constexpr quint8 chipAddress = 0x37;
constexpr quint8 sourceAddress = 0x51;

// The DDC channels of the non-Apple displays, in display order; an empty entry for
// a display that has none, so the order still matches.
QStringList services(Displays::System& system);

// A level from 0 to 1 as the 0…100 of the monitor: clamped first, then truncated.
quint8 level(float value);

// The six bytes of a Set VCP Feature message: length, opcode, code, value (high and
// low byte) and the checksum over the whole exchange.
QByteArray message(quint8 vcp, quint8 value);

// Sends the message twice, 10 ms apart, as some monitors miss the first one; blocks
// for at least 20 ms. An index beyond the channels is ignored.
void write(Displays::System& system, int display, quint8 vcp, quint8 value);

} // namespace DDC
