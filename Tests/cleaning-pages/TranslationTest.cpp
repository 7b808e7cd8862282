#include "TranslationTable.h"

#include <gtest/gtest.h>

// The English table is read back exactly, line feeds included, and keeps every
// placeholder of its Chinese text.
TEST(Translations, EnglishTableLoadsAndKeepsEveryPlaceholder)
{
    EXPECT_GT(checkTranslationTable("cleaning_pages_en"), 70);
}
