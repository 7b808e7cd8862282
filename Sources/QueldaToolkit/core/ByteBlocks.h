#pragma once

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// The bytes of many short strings (names of a folder's entries) in blocks of
// 1 MiB, each string whole inside one block and found by its offset: a million
// names cost their bytes and a few blocks rather than an object on the heap each.
// A block never moves once allocated, so growing copies nothing, and what was
// written stays where it is.
class ByteBlocks {
public:
    static constexpr size_t blockBytes = size_t(1) << 20;

    // Copies `bytes` in; their offset, or nothing when they are longer than a block
    // or the 4 GiB that an offset reaches are used up.
    std::optional<quint32> add(std::string_view bytes);
    const char* at(quint32 offset) const { return m_blocks[offset / blockBytes].get() + offset % blockBytes; }
    std::string_view view(quint32 offset, size_t length) const { return {at(offset), length}; }
    // A copy of its own, for a writer while others still read these.
    ByteBlocks copy() const;

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = blockBytes; // in the last block
};
