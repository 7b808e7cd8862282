#include "HidReportDescriptor.h"

namespace HidReportDescriptor {

namespace {

// Item types and tags of the short items used here (HID 1.11, section 6.2.2).
enum : quint8 { typeMain = 0, typeGlobal = 1, typeLocal = 2 };
enum : quint8 { mainCollection = 0xA, globalUsagePage = 0x0, globalPush = 0xA, globalPop = 0xB, localUsage = 0x0 };
constexpr quint32 applicationCollection = 0x01;
constexpr int maxPushDepth = 32;

} // namespace

QList<Usage> applicationCollections(QByteArrayView d)
{
    QList<Usage> found;
    if (d.size() > maxSize)
        return found;
    quint16 usagePage = 0;
    QList<quint16> pushed;
    // Local state, cleared after every main item. A flag beside a plain value rather than an
    // optional: the optimiser cannot see through the optional here and warns of a read of
    // an unset value.
    bool haveUsage = false;
    quint32 firstUsage = 0;

    qsizetype i = 0;
    while (i < d.size()) {
        const quint8 prefix = quint8(d[i]);
        if (prefix == 0xFE) {
            // A long item: its data size is the next byte; nothing here uses one.
            if (i + 1 >= d.size())
                break;
            i += 3 + quint8(d[i + 1]);
            continue;
        }
        const int size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        const quint8 type = (prefix >> 2) & 3;
        const quint8 tag = prefix >> 4;
        if (i + 1 + size > d.size())
            break;
        quint32 data = 0;
        for (int b = 0; b < size; ++b)
            data |= quint32(quint8(d[i + 1 + b])) << (8 * b);
        i += 1 + size;

        if (type == typeGlobal) {
            if (tag == globalUsagePage)
                usagePage = quint16(data);
            else if (tag == globalPush && pushed.size() < maxPushDepth)
                pushed.append(usagePage);
            else if (tag == globalPop && !pushed.isEmpty())
                usagePage = pushed.takeLast();
        } else if (type == typeLocal) {
            if (tag == localUsage && !haveUsage) {
                // A four-byte usage carries its own page in the high half.
                firstUsage = size == 4 ? data : (quint32(usagePage) << 16) | (data & 0xFFFF);
                haveUsage = true;
            }
        } else if (type == typeMain) {
            if (tag == mainCollection && data == applicationCollection && haveUsage)
                found.append(Usage{quint16(firstUsage >> 16), quint16(firstUsage & 0xFFFF)});
            haveUsage = false;
        }
    }
    return found;
}

} // namespace HidReportDescriptor
