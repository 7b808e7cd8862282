#pragma once

#include "Displays.h"
#include "LatestWrites.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The connected displays with their brightness. Apple displays (the built-in panel
// and displays whose maker is Apple) are dimmed through their backlight, other
// monitors over DDC/CI. The list is read when asked (the utilities page asks each
// time it appears); reading and writing the hardware run on worker threads. Main
// thread only.
class DisplayControl : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 appleVendor = 0x0610; // "APP"

    struct Display {
        quint32 id = 0;
        QString name;
        bool apple = false;
        std::optional<float> brightness; // 0 to 1; absent for monitors and unreadable panels
        std::optional<int> ddcIndex;     // the position among the non-Apple displays
        // Why its brightness (and a monitor's volume) cannot be driven from here;
        // empty when it can.
        QString unavailable;
        friend bool operator==(const Display&, const Display&) = default;
    };
    // The model names of Qt's screens by output name; read on the main thread.
    using ScreenNames = std::function<QHash<QString, QString>()>;

    static DisplayControl& shared();
    explicit DisplayControl(Displays::System& system, ScreenNames screenNames = &DisplayControl::screenModels,
                            QObject* parent = nullptr);

    const QList<Display>& displays() const { return m_displays; }
    // Whether a reading has finished, so an empty list means no display.
    bool read() const { return m_read; }

    // Reads the displays again; `displaysChanged` follows once they are read, and
    // after the first reading whatever it found.
    void refresh();
    // Sets the hardware (when it can be driven) and the stored brightness; the
    // value is clamped to 0…1.
    void setBrightness(const Display& display, float value);
    // Sends a DDC/CI control to the display with that `ddcIndex`. While one write
    // to a display's control runs, only the newest value waits.
    void sendDDC(int ddcIndex, quint8 vcp, float value);

    static bool isApple(const Displays::Online& display);
    static QHash<QString, QString> screenModels();

signals:
    void displaysChanged();

private:
    Displays::System& m_system;
    ScreenNames m_screenNames;
    QList<Display> m_displays;
    QHash<quint32, QString> m_backlights; // by display id, from the last reading
    quint64 m_reading = 0;
    bool m_read = false;
    LatestWrites m_writes;
};
