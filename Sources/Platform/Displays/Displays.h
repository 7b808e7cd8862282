#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The connected displays, the brightness of the panels a backlight drives, and the
// DDC/CI channel of external monitors. Every call may block on the X server, the
// kernel or a bus, so callers run them on worker threads; any thread.
namespace Displays {

struct Online {
    quint32 id = 0;       // stable while the display stays connected
    QString connector;    // the output's name ("eDP-1", "HDMI-1"), as Qt names its screen
    bool builtIn = false; // a laptop panel (eDP, LVDS or DSI connector)
    quint16 vendor = 0;   // the EDID manufacturer code; 0 when unknown
    QString backlight;    // the backlight device that drives it; empty when none
    QString ddc;          // the I2C device of its DDC channel; empty when none
};

class System {
public:
    virtual ~System() = default;
    // The connected displays in the display server's order.
    virtual QList<Online> onlineDisplays() = 0;
    // A backlight's brightness from 0 to 1; absent when it cannot be read.
    virtual std::optional<float> brightness(const QString& backlight) = 0;
    // Sets a backlight's brightness from 0 to 1; a refusal is not reported.
    virtual void setBrightness(const QString& backlight, float value) = 0;
    // Writes `bytes` at `dataAddress` to the chip at 7-bit address `chip` on an I2C
    // device; a failure is not reported.
    virtual void writeI2C(const QString& device, quint8 chip, quint8 dataAddress, QByteArrayView bytes) = 0;
    // Whether this program may write to an I2C device (its rights on the node).
    virtual bool canWriteI2C(const QString& device) = 0;
};

// This machine's displays: the X server's RandR outputs, the kernel's DRM connectors
// and backlights, logind for brightness and i2c-dev for DDC. Created on first use.
System& desktop();

} // namespace Displays
