#include "TranslationTable.h"

#include <gtest/gtest.h>

TEST(Translations, EnglishTableLoadsAndKeepsEveryPlaceholder)
{
    EXPECT_GT(checkTranslationTable("utilities_en"), 40);
}
