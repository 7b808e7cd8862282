#include "ByteBlocks.h"

#include <cstdint>
#include <cstring>

std::optional<quint32> ByteBlocks::add(std::string_view bytes)
{
    if (bytes.size() > blockBytes)
        return std::nullopt;
    if (m_used + bytes.size() > blockBytes) {
        if (m_blocks.size() >= (size_t(UINT32_MAX) + 1) / blockBytes)
            return std::nullopt;
        // The rest of the full block is cleared, so a copy reads only written bytes.
        if (!m_blocks.empty())
            std::memset(m_blocks.back().get() + m_used, 0, blockBytes - m_used);
        // Left unwritten until used, so a block's untouched rest costs no memory.
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(blockBytes));
        m_used = 0;
    }
    const auto offset = quint32((m_blocks.size() - 1) * blockBytes + m_used);
    if (!bytes.empty())
        std::memcpy(m_blocks.back().get() + m_used, bytes.data(), bytes.size());
    m_used += bytes.size();
    return offset;
}

ByteBlocks ByteBlocks::copy() const
{
    ByteBlocks own;
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        const size_t used = i + 1 == m_blocks.size() ? m_used : blockBytes;
        own.m_blocks.push_back(std::make_unique_for_overwrite<char[]>(blockBytes));
        std::memcpy(own.m_blocks.back().get(), m_blocks[i].get(), used);
    }
    own.m_used = m_used;
    return own;
}
