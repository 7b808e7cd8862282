#pragma once

#include "HidDevice.h"
#include "TimerSource.h"

#include <QList>

#include <map>
#include <memory>
#include <optional>

// A HID++ 2.0 device or receiver emulated byte for byte behind the HID transport: it
// answers the long requests the HID++ client writes with the reports a Logitech device
// would send back, after a latency taken from a timer source. It stands in for a
// directly connected mouse (index 0xFF) or for a receiver with mice at chosen indices
// 1 to 6, and can be scripted to sleep, answer late, refuse, fail or repeat itself.
// Every request it takes is logged.
class EmulatedHidppDevice final : public HidDevice {
public:
    // The state of one emulated mouse.
    struct Mouse {
        // Feature identifiers after the root feature: the one at position i has
        // feature index i + 1.
        QList<quint16> features;
        QByteArray name = "Emulated Mouse";
        // 0x1004 unified battery: level in percent and charging status (0 discharging,
        // 1 charging, 2 slow charging, 3 full).
        quint8 level = 80;
        quint8 chargingStatus = 0;
        // 0x1001 battery voltage.
        quint16 millivolts = 3900;
        quint8 voltageFlags = 0;
        // 0x2201 adjustable DPI: the list as sent after the sensor byte, and the value.
        QByteArray dpiList;
        quint16 dpi = 800;
        // 0x8060 report rate: mask of supported intervals (bit i = i + 1 ms), interval.
        quint8 rateMask = 0x0B;
        quint8 interval = 1;
        // 0x8061 extended report rate: mask of rate indices (125 … 8000 Hz), index.
        quint16 extendedMask = 0x000F;
        quint8 rateIndex = 3;
        // 0x8100 onboard profiles: 1 onboard, 2 host.
        quint8 mode = 2;
        // An asleep mouse answers nothing.
        bool asleep = false;

        // A mouse with every feature the client knows.
        static Mouse full();
    };

    // How the device treats one request. Scripts are taken one per request, in order;
    // with none queued, a request is answered normally.
    enum class Answer {
        normal,      // a long report as the state says
        shortReport, // the same reply as a 7-byte short report
        twice,       // the normal reply, delivered two times
        truncated,   // the normal reply cut after its first payload byte
        silent,      // nothing at all, as from a mouse out of range
        error20,     // a HID++ 2.0 error report (byte 2 = 0xFF)
        error10,     // a HID++ 1.0 error report (byte 2 = 0x8F)
        refused,     // the write itself fails
    };
    struct Script {
        Answer answer = Answer::normal;
        int delayMs = -1; // -1: the device's latency
    };

    struct Request {
        quint8 index = 0;
        quint8 featureIndex = 0;
        quint16 featureId = 0; // 0 for the root feature and unknown indices
        quint8 function = 0;
        quint8 softwareId = 0;
        QByteArray params; // the bytes after the function byte, padding included
    };

    explicit EmulatedHidppDevice(TimerSource& timers);
    ~EmulatedHidppDevice() override;

    // A receiver answers for itself and for empty indices with HID++ 1.0 errors, as
    // the real ones do; a directly connected device ignores other indices.
    void setReceiver(bool receiver) { m_receiver = receiver; }
    void attach(quint8 index, Mouse mouse);
    void detach(quint8 index);
    Mouse* mouse(quint8 index);

    void setLatency(int milliseconds) { m_latency = milliseconds; }
    void script(Script script) { m_scripts.append(script); }
    void script(Answer answer, int delayMs = -1) { m_scripts.append(Script{answer, delayMs}); }
    // Delivers an unsolicited input report (a notification, a stray report).
    void deliver(const QByteArray& report, int delayMs = 0);

    // Every request taken, oldest first; refused writes are not taken.
    const QList<Request>& log() const { return m_log; }
    // Those for one feature and function of the mouse at an index.
    QList<Request> requests(quint8 index, quint16 featureId, int function) const;
    void clearLog() { m_log.clear(); }
    bool isClosed() const { return m_closed; }

    void setReportHandler(ReportHandler handler) override { m_handler = std::move(handler); }
    bool send(const QByteArray& report) override;
    void close() override;

private:
    std::optional<QByteArray> answer(const Request& request, const QByteArray& header, Answer how);
    std::optional<QByteArray> payload(Mouse& mouse, const Request& request, quint8& error);

    TimerSource& m_timers;
    std::map<quint8, Mouse> m_mice;
    QList<Script> m_scripts;
    QList<Request> m_log;
    ReportHandler m_handler;
    int m_latency = 0;
    bool m_receiver = false;
    bool m_closed = false;
    // Expires with the device, so deliveries still scheduled find it gone.
    std::shared_ptr<char> m_life = std::make_shared<char>();
};
