#pragma once

#include <QByteArrayView>
#include <QList>

// Reading of a HID report descriptor, as the kernel publishes it in sysfs. Only what
// device matching needs: the usages of the application collections.
namespace HidReportDescriptor {

struct Usage {
    quint16 page = 0;
    quint16 usage = 0;
    bool operator==(const Usage&) const = default;
};

// The usage of every application collection, in descriptor order. The descriptor
// comes from a device, so a truncated or malformed one yields the collections read
// up to the fault; nothing outside the given bytes is read.
QList<Usage> applicationCollections(QByteArrayView descriptor);

// The largest descriptor the kernel accepts; longer input is not a descriptor.
constexpr qsizetype maxSize = 4096;

} // namespace HidReportDescriptor
