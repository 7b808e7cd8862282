#pragma once

#include <QByteArray>

class QIODevice;

namespace BoundedRead {

// At most `limit` bytes from where the device stands. QIODevice::read(limit) first
// makes room for the whole limit, which for a limit of many megabytes costs as much
// as filling it (under the sanitizers, on every read); this grows with what
// arrives.
QByteArray upTo(QIODevice& device, qint64 limit);

} // namespace BoundedRead
