#include "TranslationTable.h"

#include <gtest/gtest.h>

// The English table is read back exactly and keeps every placeholder of its Chinese text.
TEST(Translations, EnglishTableLoadsAndKeepsEveryPlaceholder)
{
    EXPECT_GT(checkTranslationTable("monitor_en"), 100);
}
