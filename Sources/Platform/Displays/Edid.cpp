#include "Edid.h"

#include <cstring>

namespace Edid {

namespace {

constexpr qsizetype baseBlock = 128;

bool valid(QByteArrayView edid)
{
    static constexpr unsigned char header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    return edid.size() >= baseBlock && std::memcmp(edid.data(), header, sizeof header) == 0;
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
