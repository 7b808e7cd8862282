/*
 * Checks the English appearance translations through checkTranslationTable, whose result must
 * exceed 20.
 */
#include "TranslationTable.h"

#include <gtest/gtest.h>

TEST(Translations, EnglishTableLoadsAndKeepsEveryPlaceholder)
{
    EXPECT_GT(checkTranslationTable("appearance_en"), 20);
}
