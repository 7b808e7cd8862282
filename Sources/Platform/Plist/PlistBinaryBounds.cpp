#include "PlistBinaryBounds.h"

#include "Plist.h"

#include <cstring>
#include <vector>

namespace Plist {

namespace {

constexpr quint64 headerSize = 8;   // "bplist00"
constexpr quint64 trailerSize = 32; // sizes, object count, top object, offset table position

quint64 bigEndian(const uchar* p, int width)
{
    quint64 v = 0;
    for (int i = 0; i < width; ++i)
        v = v << 8 | p[i];
    return v;
}

// One depth-first pass over the objects reachable from the top one. Each object is measured
// once and remembered, so a file that names one subtree from many places costs as much to
// check as its bytes, while the remembered sizes add up to what a parser would build.
class BinaryWalk {
public:
    explicit BinaryWalk(QByteArrayView bytes)
        : m_data(reinterpret_cast<const uchar*>(bytes.data()))
        , m_size(quint64(bytes.size()))
    {
    }

    bool run()
    {
        if (m_size < headerSize + 1 + trailerSize || std::memcmp(m_data, "bplist00", headerSize) != 0)
            return false;
        const uchar* trailer = m_data + m_size - trailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        const quint64 objectCount = bigEndian(trailer + 8, 8);
        const quint64 top = bigEndian(trailer + 16, 8);
        m_tableOffset = bigEndian(trailer + 24, 8);
        const quint64 tableEnd = m_size - trailerSize;
        // Every object in the table is reachable in a file a real writer made, so a table
        // longer than the object bound is refused before anything is allocated for it.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || objectCount == 0
            || objectCount > quint64(maxObjects) || top >= objectCount || m_tableOffset <= headerSize
            || m_tableOffset > tableEnd || objectCount > (tableEnd - m_tableOffset) / quint64(m_offsetSize))
            return false;
        m_objectCount = objectCount;
        // Unshared strings and data may take up to one and a half times their encoded size.
        m_byteBound = quint64(maxExpandedBytes) + 2 * m_size;
        m_memo.assign(objectCount, Cost{});
        Cost total;
        return visit(top, 0, total);
    }

private:
    // What one object expands to when parsed: objects (values and keys), string and data
    // bytes, and nesting levels including its own.
    struct Cost {
        quint32 objects = 0;
        quint32 bytes = 0;
        quint8 height = 0;
        quint8 state = 0;
        bool usableKey = false; // a string libplist can hand out as a dictionary key
    };
    enum : quint8 { Unseen, Open, Done };

    // The next n bytes of object data at pos; objects end where the offset table starts.
    bool take(quint64& pos, quint64 n, const uchar*& out)
    {
        if (n > m_tableOffset - pos)
            return false;
        out = m_data + pos;
        pos += n;
        return true;
    }

    // A length held in the marker's low half, or in the integer object that follows it.
    bool length(quint64& pos, uchar marker, quint64& n)
    {
        if ((marker & 0x0F) != 0x0F) {
            n = marker & 0x0F;
            return true;
        }
        const uchar* p = nullptr;
        if (!take(pos, 1, p) || (p[0] & 0xF0) != 0x10 || (p[0] & 0x0F) > 3)
            return false;
        const int width = 1 << (p[0] & 0x0F);
        if (!take(pos, quint64(width), p))
            return false;
        n = bigEndian(p, width);
        return true;
    }

    bool reference(quint64& pos, quint64& index)
    {
        const uchar* p = nullptr;
        if (!take(pos, quint64(m_refSize), p))
            return false;
        index = bigEndian(p, m_refSize);
        return index < m_objectCount;
    }

    bool add(Cost& sum, const Cost& part) const
    {
        const quint64 objects = quint64(sum.objects) + part.objects;
        const quint64 bytes = quint64(sum.bytes) + part.bytes;
        if (objects > quint64(maxObjects) || bytes > m_byteBound)
            return false;
        sum.objects = quint32(objects);
        sum.bytes = quint32(bytes);
        return true;
    }

    // Adds count references at pos (children at level) to cost.
    bool children(quint64 pos, quint64 count, int level, Cost& cost, bool keys = false)
    {
        for (quint64 i = 0; i < count; ++i) {
            quint64 child = 0;
            Cost part;
            if (!reference(pos, child) || !visit(child, level, part) || (keys && !part.usableKey) || !add(cost, part))
                return false;
            cost.height = std::max<quint8>(cost.height, part.height + 1);
        }
        return true;
    }

    bool visit(quint64 index, int level, Cost& out)
    {
        if (level > maxDepth)
            return false;
        Cost& memo = m_memo[index];
        if (memo.state == Done) {
            out = memo;
            return level + memo.height - 1 <= maxDepth;
        }
        if (memo.state == Open)
            return false; // the object contains itself
        memo.state = Open;

        quint64 pos = bigEndian(m_data + m_tableOffset + index * quint64(m_offsetSize), m_offsetSize);
        const uchar* p = nullptr;
        if (pos < headerSize || pos >= m_tableOffset || !take(pos, 1, p))
            return false;
        const uchar marker = p[0];
        const uchar low = marker & 0x0F;
        Cost cost;
        cost.objects = 1;
        cost.height = 1;
        quint64 n = 0;
        switch (marker >> 4) {
        case 0x0: // false, true; libplist has no null
            if (marker != 0x08 && marker != 0x09)
                return false;
            break;
        case 0x1: // integer of 1, 2, 4, 8 or 16 bytes
            if (low > 4 || !take(pos, 1u << low, p))
                return false;
            break;
        case 0x2: // real of 4 or 8 bytes
            if ((low != 2 && low != 3) || !take(pos, 1u << low, p))
                return false;
            break;
        case 0x3: // date: 8-byte real
            if (marker != 0x33 || !take(pos, 8, p))
                return false;
            break;
        case 0x4: // data
        case 0x5: // ASCII string
            if (!length(pos, marker, n) || !take(pos, n, p))
                return false;
            cost.bytes = quint32(n);
            cost.usableKey = marker >> 4 == 0x5;
            break;
        case 0x6: // UTF-16 string: up to three bytes of UTF-8 for each unit
            if (!length(pos, marker, n) || n > m_tableOffset / 2 || !take(pos, 2 * n, p))
                return false;
            cost.bytes = quint32(3 * n);
            cost.usableKey = true;
            for (quint64 i = 0; i < n && cost.usableKey; ++i)
                cost.usableKey = p[2 * i] != 0 || p[2 * i + 1] != 0;
            break;
        case 0x8: // UID of 1 to 8 bytes
            if (low > 7 || !take(pos, low + 1u, p))
                return false;
            break;
        case 0xA: // array: n references
            if (!length(pos, marker, n) || n > (m_tableOffset - pos) / quint64(m_refSize)
                || !children(pos, n, level + 1, cost))
                return false;
            break;
        case 0xD: // dictionary: n key references, then n value references
            if (!length(pos, marker, n) || n > (m_tableOffset - pos) / quint64(m_refSize) / 2
                || !children(pos, n, level + 1, cost, /*keys*/ true)
                || !children(pos + n * quint64(m_refSize), n, level + 1, cost))
                return false;
            break;
        default: // sets and markers no writer uses
            return false;
        }
        if (cost.bytes > m_byteBound)
            return false;
        cost.state = Done;
        memo = cost;
        out = cost;
        return true;
    }

    const uchar* m_data;
    quint64 m_size;
    quint64 m_tableOffset = 0;
    quint64 m_objectCount = 0;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_byteBound = 0;
    std::vector<Cost> m_memo;
};

} // namespace

bool binaryWithinBounds(QByteArrayView bytes)
{
    return BinaryWalk(bytes).run();
}

} // namespace Plist
