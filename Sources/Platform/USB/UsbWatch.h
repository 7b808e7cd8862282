#pragma once

#include <QObject>

#include <memory>

// Tells when a USB device is attached or removed. The one implementation here
// listens to the kernel's device events; tests use FakeUsbWatch.
class UsbWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The watch of this machine, or nothing when the kernel's event socket cannot
    // be opened (then nobody is told about USB changes).
    static std::unique_ptr<UsbWatch> open();

signals:
    // A USB device (not one of its interfaces) came or went. Emitted on the thread
    // that owns the watch.
    void changed();
};

namespace UsbEvents {

// True when one kernel event message (NUL-separated "KEY=value" fields after an
// "action@devpath" header) reports a whole USB device being added or removed.
// Messages of any other shape count as no such event.
bool isDeviceAddOrRemove(const char* data, qsizetype size);

} // namespace UsbEvents
