#include "DateText.h"

#include <gtest/gtest.h>

// Dates follow the interface language, not the locale the process was started in.
TEST(DateText, FollowsTheInterfaceLanguageWhateverTheProcessLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDate day(2026, 12, 16);
    const QDateTime moment(day, QTime(9, 5));
    EXPECT_EQ(DateText::locale().language(), QLocale::Chinese); // tests run in Chinese
    EXPECT_EQ(DateText::day(day), "2026年12月16日");
    EXPECT_EQ(DateText::format(moment, "yyyy 年 M 月"), "2026 年 12 月");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(DateText::day(day, english), "Dec 16, 2026");
    EXPECT_EQ(DateText::format(moment, "MMMM yyyy", english), "December 2026");
    QLocale::setDefault(saved);
}
