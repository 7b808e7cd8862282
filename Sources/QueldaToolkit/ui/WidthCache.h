#pragma once

#include <array>
#include <cstddef>
#include <utility>

// What a widget measured at the last few widths it was asked about, forgotten as soon
// as what the measure depends on besides the width (the key) changes. The nested
// boxes of a page ask a widget that wraps text for its height at the same few widths
// over and over while the page is built, shown and laid out, and every paint asks
// again: with one of these the text is laid out once per width.
template <typename Key, typename Value, std::size_t Size = 4>
class WidthCache {
public:
    // The value at the width for the key, computed by `compute()` when not known.
    template <typename Compute>
    const Value& get(const Key& key, int width, Compute&& compute)
    {
        if (!m_valid || !(key == m_key)) {
            m_key = key;
            m_valid = true;
            m_entries.fill({});
        }
        for (const Entry& known : m_entries) {
            if (known.width == width)
                return known.value;
        }
        Entry& entry = m_entries[m_next];
        m_next = (m_next + 1) % Size;
        entry = {width, std::forward<Compute>(compute)()};
        return entry.value;
    }

private:
    struct Entry {
        int width = -1;
        Value value {};
    };
    Key m_key {};
    bool m_valid = false;
    std::array<Entry, Size> m_entries;
    std::size_t m_next = 0;
};
