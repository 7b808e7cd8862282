#include "Localization.h"
#include "TranslationTable.h"

#include <QTranslator>

#include <gtest/gtest.h>

// The English table is read back exactly, line feeds included, and keeps every
// placeholder of its Chinese text.
TEST(Translations, EnglishTableLoadsAndKeepsEveryPlaceholder)
{
    EXPECT_GT(checkTranslationTable("cleaning_pages_en"), 70);
}

// A count picks its English form; a text without forms is found for any count.
TEST(Translations, EnglishCountsPickTheirForm)
{
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/i18n/cleaning_pages_en.qm")));
    const std::vector<QTranslator*> tables{&english};
    const auto shown = [&](const char* key, qint64 n) {
        return Localization::fill(Localization::lookupIn(tables, key, n), {QString::number(n), "2 MB"});
    };
    EXPECT_EQ(shown("共 {0} 项 · {1}", 1), "1 item · 2 MB");
    EXPECT_EQ(shown("共 {0} 项 · {1}", 0), "0 items · 2 MB");
    EXPECT_EQ(shown("共 {0} 项 · {1}", 12), "12 items · 2 MB");
    EXPECT_EQ(shown("已选 {0} 项 · {1}", 1), "1 selected · 2 MB");
    EXPECT_EQ(shown("已选 {0} 项 · {1}", 3), "3 selected · 2 MB");
    EXPECT_EQ(shown("没有条目 {0}", 1), "没有条目 1");
}
