/*
 * Turns a display index and a level into bytes on that monitor's I2C channel. write() looks the
 * channels up afresh through services(), builds the packet with message() and sends it, blocking
 * its thread, so callers run it on a worker.
 */
#include "DDC.h"

#include "DisplayControl.h"

#include <QThread>

#include <algorithm>
#include <cmath>

namespace DDC {

QStringList services(Displays::System& system)
{
    QStringList list;
    for (const Displays::Online& d : system.onlineDisplays()) {
        if (!DisplayControl::isApple(d))
            list.append(d.ddc);
    }
    return list;
}

quint8 level(float value)
{
    // clamp() would pass NaN through, so it becomes 0 first, as do infinities. 0.5 gives 50, 0.999
    // gives 99 and 1.7 gives 100.
    if (!std::isfinite(value))
        value = 0;
    return quint8(std::clamp(value, 0.0f, 1.0f) * 100.0f);
}

// Brightness 0x10 at 50 (0x32) ends in the checksum 0x10 ^ 0x32 ^ 0xB8 = 0x9A.
QByteArray message(quint8 vcp, quint8 value)
{
    // 0xB8 is 0x6E (the monitor's write address) ^ 0x51 ^ 0x84 ^ 0x03.
    const char bytes[6] = {char(0x84), 0x03, char(vcp), 0x00, char(value), char(vcp ^ value ^ 0xB8)};
    return QByteArray(bytes, 6);
}

void write(Displays::System& system, int display, quint8 vcp, quint8 value)
{
    const QStringList channels = services(system);
    if (display < 0 || display >= channels.size() || channels[display].isEmpty())
        return;
    const QByteArray bytes = message(vcp, value);
    for (int i = 0; i < 2; ++i) {
        system.writeI2C(channels[display], chipAddress, sourceAddress, bytes);
        QThread::msleep(10);
    }
}

} // namespace DDC
