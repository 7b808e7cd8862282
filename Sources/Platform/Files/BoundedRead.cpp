#include "BoundedRead.h"

#include <QIODevice>

#include <algorithm>

namespace BoundedRead {

QByteArray upTo(QIODevice& device, qint64 limit)
{
    constexpr qint64 firstRead = 64 * 1024;
    QByteArray out;
    // A file says how much is left; a pipe or a file of /proc is read until it ends.
    const qint64 left = device.isSequential() ? 0 : std::max<qint64>(device.size() - device.pos(), 0);
    qint64 want = std::min(limit, left > 0 ? left + 1 : firstRead);
    while (want > 0) {
        const qsizetype had = out.size();
        out.resize(had + qsizetype(want));
        const qint64 got = device.read(out.data() + had, want);
        out.resize(had + qsizetype(std::max<qint64>(got, 0)));
        if (got <= 0)
            break;
        want = std::min(limit - out.size(), std::max<qint64>(out.size(), firstRead));
    }
    return out;
}

} // namespace BoundedRead
