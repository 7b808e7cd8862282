#pragma once

#include "Displays.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QStringList>

// Displays the tests set up: the list, the backlights' levels, and a log of every
// brightness set and I2C write ("i2c /dev/i2c-4 37 51 84 03 10 00 49 e1").
// Safe from any thread, as the real one is.
class FakeDisplays final : public Displays::System {
public:
    QList<Displays::Online> onlineDisplays() override
    {
        QMutexLocker lock(&m_mutex);
        return displays;
    }
    std::optional<float> brightness(const QString& backlight) override
    {
        QMutexLocker lock(&m_mutex);
        return levels.contains(backlight) ? std::optional(levels.value(backlight)) : std::nullopt;
    }
    void setBrightness(const QString& backlight, float value) override
    {
        QMutexLocker lock(&m_mutex);
        m_log.append(QStringLiteral("brightness %1 %2").arg(backlight).arg(value));
    }
    void writeI2C(const QString& device, quint8 chip, quint8 dataAddress, QByteArrayView bytes) override
    {
        QMutexLocker lock(&m_mutex);
        m_log.append(QStringLiteral("i2c %1 %2 %3 %4")
                         .arg(device, QString::number(chip, 16), QString::number(dataAddress, 16),
                              QString::fromLatin1(bytes.toByteArray().toHex(' '))));
    }

    bool canWriteI2C(const QString& device) override
    {
        QMutexLocker lock(&m_mutex);
        return !closedDevices.contains(device);
    }

    QStringList log() const
    {
        QMutexLocker lock(&m_mutex);
        return m_log;
    }
    void clearLog()
    {
        QMutexLocker lock(&m_mutex);
        m_log.clear();
    }

    // Set before the code under test runs.
    QList<Displays::Online> displays;
    QMap<QString, float> levels;
    QStringList closedDevices; // I2C devices this program may not write

private:
    mutable QMutex m_mutex;
    QStringList m_log;
};
