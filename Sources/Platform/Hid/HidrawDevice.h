#pragma once

#include "HidDevice.h"

#include <QPointer>
#include <QString>

#include <memory>

class QSocketNotifier;

// A HID device reached through its Linux hidraw node. The node is opened read-write
// and non-blocking; a node that cannot be opened (no permission, gone) gives a device
// that refuses every send and delivers nothing.
class HidrawDevice final : public HidDevice {
public:
    explicit HidrawDevice(const QString& node);
    ~HidrawDevice() override;
    HidrawDevice(const HidrawDevice&) = delete;
    HidrawDevice& operator=(const HidrawDevice&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The reason the node could not be opened (errno), 0 when it is open.
    int openError() const { return m_openError; }

    void setReportHandler(ReportHandler handler) override;
    bool send(const QByteArray& report) override;
    void close() override;

    // Input reports are read into one buffer of this size, reused for every report.
    static constexpr int bufferSize = 64;

private:
    void readAvailable();

    int m_fd = -1;
    int m_openError = 0;
    // Deleted later rather than with the device, since the device may go away while
    // the notifier is delivering.
    QPointer<QSocketNotifier> m_notifier;
    ReportHandler m_handler;
    // Expires with the device, so a read loop learns that its handler destroyed it.
    std::shared_ptr<char> m_life = std::make_shared<char>();
    unsigned char m_buffer[bufferSize] = {};
};
