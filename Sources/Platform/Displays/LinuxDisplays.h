#pragma once

#include "Displays.h"

#include <QByteArray>
#include <QDBusConnection>

#include <functional>

// The displays of a Linux desktop:
//   - the list is the X server's connected RandR outputs in RandR order, each
//     matched to its kernel DRM connector (/sys/class/drm/card*-*) by EDID, else by
//     name;
//   - a panel's brightness is its backlight (/sys/class/backlight): the one whose
//     device is the panel's connector, else for a built-in panel the kernel's
//     preferred kind (firmware, then platform, then raw); it is written through
//     logind, which lets the session's user change it;
//   - the DDC channel of a monitor is its connector's I2C adapter (the "ddc" link),
//     reached as /dev/i2c-N.
// Every path goes through Roots, so tests point it at a fixture tree.
class LinuxDisplays final : public Displays::System {
public:
    // One connected RandR output.
    struct Output {
        quint32 id = 0;
        QString name;
        QByteArray edid;
    };
    using Outputs = std::function<QList<Output>()>;

    LinuxDisplays(Outputs outputs, QDBusConnection systemBus);

    QList<Displays::Online> onlineDisplays() override;
    std::optional<float> brightness(const QString& backlight) override;
    void setBrightness(const QString& backlight, float value) override;
    void writeI2C(const QString& device, quint8 chip, quint8 dataAddress, QByteArrayView bytes) override;
    bool canWriteI2C(const QString& device) override;

    // The connected outputs of the X server named by $DISPLAY; empty without one.
    static QList<Output> randrOutputs();

private:
    Outputs m_outputs;
    QDBusConnection m_systemBus;
};
