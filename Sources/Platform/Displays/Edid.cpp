#include "Edid.h"

#include <cstring>

namespace Edid {

namespace {

constexpr qsizetype baseBlock = 128;

bool valid(QByteArrayView edid)
{
    static constexpr unsigned char header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    if (edid.size() < baseBlock || std::memcmp(edid.data(), header, sizeof header) != 0)
        return false;
    // The block's last byte makes its 128 bytes add up to 0 modulo 256; a block that
    // does not was garbled on the way, as the kernel also judges.
    unsigned sum = 0;
    for (qsizetype i = 0; i < baseBlock; ++i)
        sum += quint8(edid[i]);
    return sum % 256 == 0;
}

} // namespace

std::optional<quint16> vendor(QByteArrayView edid)
{
    if (!valid(edid))
        return std::nullopt;
    return quint16(quint8(edid[8]) << 8 | quint8(edid[9]));
}

bool sameMonitor(QByteArrayView a, QByteArrayView b)
{
    return valid(a) && valid(b) && a.first(baseBlock) == b.first(baseBlock);
}

} // namespace Edid
