/*
 * Runs the shared table check on launcher_en and requires a result above 20.
 */
#include "TranslationTable.h"

#include <gtest/gtest.h>

TEST(Translations, EnglishTableLoadsAndKeepsEveryPlaceholder)
{
    EXPECT_GT(checkTranslationTable("launcher_en"), 20);
}
