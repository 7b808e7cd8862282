/*
 * Checks the text for a byte count in both interface languages, over a table of counts with base
 * 1000 or 1024.
 */
#include "ByteCount.h"

#include <gtest/gtest.h>

using Language::Interface;

TEST(ByteCount, FormatsLikeTheSystemFormatter)
{
    struct Case {
        qint64 bytes;
        int base;
        const char* chinese;
        const char* english;
    };
    // KB are whole numbers, MB have up to one decimal and GB up to two, with trailing zeros
    // dropped. Rounding can change the unit: 999999 would round to 1000 KB, so it becomes 1 MB. A
    // negative count is formatted by its size, with the sign in front.
    const Case cases[] = {
        {0, 1000, "零 KB", "Zero KB"},
        {1, 1000, "1 字节", "1 byte"},
        {999, 1000, "999 字节", "999 bytes"},
        {1000, 1000, "1 KB", "1 KB"},
        {1499, 1000, "1 KB", "1 KB"},
        {1500, 1000, "2 KB", "2 KB"},
        {999499, 1000, "999 KB", "999 KB"},
        {999999, 1000, "1 MB", "1 MB"},
        {1234567, 1000, "1.2 MB", "1.2 MB"},
        {1250000000, 1000, "1.25 GB", "1.25 GB"},
        {1500000000, 1000, "1.5 GB", "1.5 GB"},
        {2000000000000, 1000, "2 TB", "2 TB"},
        {-1234567, 1000, "-1.2 MB", "-1.2 MB"},
        {1023, 1024, "1,023 字节", "1,023 bytes"},
        {1024, 1024, "1 KB", "1 KB"},
        {1536 * 1024, 1024, "1.5 MB", "1.5 MB"},
        {qint64(16) * 1024 * 1024 * 1024, 1024, "16 GB", "16 GB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ByteCount::format(c.bytes, c.base, Interface::Chinese), QString::fromUtf8(c.chinese)) << c.bytes;
        EXPECT_EQ(ByteCount::format(c.bytes, c.base, Interface::English), QString::fromUtf8(c.english)) << c.bytes;
    }
}
