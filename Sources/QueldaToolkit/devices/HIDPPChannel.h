#pragma once

#include "HidDevice.h"
#include "TimerSource.h"

#include <QByteArray>

#include <array>
#include <coroutine>
#include <list>
#include <memory>
#include <optional>

// The transport of the HID++ 2.0 client: one opened HID++ interface of a Logitech
// receiver or device. It sends long requests and hands each reply's payload to the
// request waiting for it; it knows nothing of features or devices. Requests are not
// queued: each goes out at once, and replies are matched by (device index, feature
// index, function byte), the oldest waiting request of a key first. Main thread only.
//
// A channel is held through a shared pointer: each waiting request keeps its channel
// alive until it ends, so a channel never goes away under a waiter.
class HIDPPChannel : public std::enable_shared_from_this<HIDPPChannel> {
public:
    using Reply = std::optional<QByteArray>;
    using Key = std::array<quint8, 3>;

    // Every request carries this software identifier in the function byte's low
    // nibble; device notifications carry 0 there and so never match a request.
    static constexpr quint8 softwareId = 0x0A;
    static constexpr int timeoutMs = 1000;
    static constexpr int requestLength = 20;

    HIDPPChannel(std::shared_ptr<HidDevice> device, TimerSource& timers);
    ~HIDPPChannel();
    HIDPPChannel(const HIDPPChannel&) = delete;
    HIDPPChannel& operator=(const HIDPPChannel&) = delete;

    class [[nodiscard]] Request {
    public:
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> handle);
        Reply await_resume() { return std::move(m_reply); }

    private:
        friend class HIDPPChannel;
        Request(std::shared_ptr<HIDPPChannel> channel, QByteArray report)
            : m_channel(std::move(channel))
            , m_report(std::move(report))
        {
        }
        std::shared_ptr<HIDPPChannel> m_channel;
        QByteArray m_report;
        Reply m_reply;
    };

    // Sends function `function` of the feature at `featureIndex` to the device at
    // `deviceIndex`, to be awaited: gives the reply's payload (every byte after the
    // function byte as delivered: 16 for a long report, 3 for a short one), or nothing
    // when the send is refused, the device answers with an error, no reply comes within
    // one second, or the channel is closed.
    Request request(quint8 deviceIndex, quint8 featureIndex, quint8 function, const QByteArray& params = {});

    // Releases the device and ends every waiting request with nothing. Later requests
    // end at once, refused by the closed device.
    void close();

    std::size_t waitingCount() const { return m_waiting.size(); }

private:
    struct Waiter {
        Key key;
        quint64 serial;
        std::coroutine_handle<> handle;
        Reply* reply;
    };

    bool begin(Request& request, std::coroutine_handle<> handle);
    void received(const QByteArray& report);
    void timedOut(quint64 serial);
    void resolve(std::list<Waiter>::iterator waiter, Reply value);

    std::shared_ptr<HidDevice> m_device;
    TimerSource& m_timers;
    std::list<Waiter> m_waiting; // oldest first
    quint64 m_serial = 0;
};
