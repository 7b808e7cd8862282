#include "HIDPPChannel.h"

#include <algorithm>

namespace {

constexpr quint8 shortReportId = 0x10;
constexpr quint8 longReportId = 0x11;
constexpr quint8 errorMarker = 0xFF; // byte 2 of a HID++ 2.0 error report

} // namespace

HIDPPChannel::HIDPPChannel(std::shared_ptr<HidDevice> device, TimerSource& timers)
    : m_device(std::move(device))
    , m_timers(timers)
{
    // The device lives no longer than the channel, and the handler goes with close().
    m_device->setReportHandler([this](const QByteArray& report) { received(report); });
}

HIDPPChannel::~HIDPPChannel()
{
    // Waiters hold the channel, so none is left; the device may still be open when
    // the channel was never listed by a manager.
    m_device->setReportHandler({});
    m_device->close();
}

HIDPPChannel::Request HIDPPChannel::request(quint8 deviceIndex, quint8 featureIndex, quint8 function,
                                            const QByteArray& params)
{
    QByteArray report;
    report.reserve(qMax<qsizetype>(requestLength, 4 + params.size()));
    report.append(char(longReportId));
    report.append(char(deviceIndex));
    report.append(char(featureIndex));
    report.append(char(quint8(function << 4 | softwareId)));
    report.append(params);
    if (report.size() < requestLength)
        report.resize(requestLength, '\0');
    return Request(shared_from_this(), std::move(report));
}

bool HIDPPChannel::Request::await_suspend(std::coroutine_handle<> handle)
{
    return m_channel->begin(*this, handle);
}

// Returns false when the request ended at once (a refused send), so the caller goes on
// without suspending.
bool HIDPPChannel::begin(Request& request, std::coroutine_handle<> handle)
{
    const QByteArray& r = request.m_report;
    const quint64 serial = ++m_serial;
    // The waiter is listed before the report goes out, so no reply can come too early.
    m_waiting.push_back(Waiter{Key{quint8(r[1]), quint8(r[2]), quint8(r[3])}, serial, handle, &request.m_reply});
    if (!m_device->send(r)) {
        m_waiting.pop_back();
        request.m_reply.reset();
        return false;
    }
    m_timers.after(timeoutMs, [weak = weak_from_this(), serial] {
        if (const auto self = weak.lock())
            self->timedOut(serial);
    });
    return true;
}

void HIDPPChannel::received(const QByteArray& report)
{
    if (report.size() < 4 || (quint8(report[0]) & ~1) != shortReportId)
        return;
    Key key;
    Reply value;
    if (quint8(report[2]) == errorMarker) {
        if (report.size() < 5)
            return;
        key = {quint8(report[1]), quint8(report[3]), quint8(report[4])};
    } else {
        key = {quint8(report[1]), quint8(report[2]), quint8(report[3])};
        value = report.mid(4);
    }
    const auto it = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Waiter& w) { return w.key == key; });
    if (it != m_waiting.end())
        resolve(it, std::move(value));
}

void HIDPPChannel::timedOut(quint64 serial)
{
    const auto it =
        std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Waiter& w) { return w.serial == serial; });
    if (it != m_waiting.end())
        resolve(it, std::nullopt);
}

void HIDPPChannel::close()
{
    m_device->setReportHandler({});
    m_device->close();
    // Ended oldest first; a resumed request that asks again is refused by the closed
    // device and does not join this list.
    std::list<Waiter> ending;
    ending.swap(m_waiting);
    const auto self = shared_from_this();
    while (!ending.empty()) {
        Waiter w = ending.front();
        ending.pop_front();
        *w.reply = std::nullopt;
        w.handle.resume();
    }
}

void HIDPPChannel::resolve(std::list<Waiter>::iterator waiter, Reply value)
{
    // Taken off the list before the caller runs on, so whatever it does next (another
    // request, even a close) sees a consistent list, and the channel stays alive
    // until this returns.
    const Waiter w = *waiter;
    m_waiting.erase(waiter);
    const auto self = shared_from_this();
    *w.reply = std::move(value);
    w.handle.resume();
}
