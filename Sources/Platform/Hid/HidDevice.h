#pragma once

#include <QByteArray>

#include <functional>

// One opened HID device: output reports go out, input reports come back. Every
// implementation delivers input reports on the main thread from the event loop,
// never from inside send(), so a receiver may send again from its handler.
class HidDevice {
public:
    using ReportHandler = std::function<void(const QByteArray& report)>;

    virtual ~HidDevice() = default;

    // Where input reports go, each as a copy of exactly the bytes delivered, the
    // report identifier first.
    virtual void setReportHandler(ReportHandler handler) = 0;
    // Writes one output report whose byte 0 is its report identifier. False when the
    // device refuses it (not opened, gone, closed, or written short).
    virtual bool send(const QByteArray& report) = 0;
    // Stops delivery and releases the device; every later send is refused.
    virtual void close() = 0;
};
