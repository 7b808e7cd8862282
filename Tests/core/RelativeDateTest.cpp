/*
 * Checks the Chinese and English wording of the distance between two times, past and future. The
 * current time is passed in as a fixed UTC instant, so the machine's clock does not matter.
 */
#include "RelativeDate.h"

#include <gtest/gtest.h>

TEST(RelativeDate, TheLargestUnitThatDiffersIsSaidInWordsInBothLanguages)
{
    const QDateTime now(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC);
    // Counts are cut, not rounded: 90 seconds is 1 minute. Months follow the calendar: 30 days
    // before 15 July is 15 June, a full month, while 29 days is still 4 weeks. Likewise 150 days
    // back is 15 February, 5 months, and 140 days back is 25 February, only 4.
    const struct {
        qint64 offsetMs;
        const char* chinese;
        const char* english;
    } cases[] = {
        {0, "现在", "now"},
        {400, "现在", "now"},
        {-1000, "1秒钟前", "1 second ago"},
        {-30'000, "30秒钟前", "30 seconds ago"},
        {-90'000, "1分钟前", "1 minute ago"},
        {-59 * 60'000LL, "59分钟前", "59 minutes ago"},
        {-3 * 3600'000LL, "3小时前", "3 hours ago"},
        {-(24 * 3600'000LL - 60'000), "23小时前", "23 hours ago"},
        {-24 * 3600'000LL, "昨天", "yesterday"},
        {-2 * 24 * 3600'000LL, "前天", "2 days ago"},
        {-6 * 24 * 3600'000LL, "6天前", "6 days ago"},
        {-8 * 24 * 3600'000LL, "上周", "last week"},
        {-15 * 24 * 3600'000LL, "2周前", "2 weeks ago"},
        {-29 * 24 * 3600'000LL, "4周前", "4 weeks ago"},
        {-30 * 24 * 3600'000LL, "上个月", "last month"},
        {-150 * 24 * 3600'000LL, "5个月前", "5 months ago"},
        {-140 * 24 * 3600'000LL, "4个月前", "4 months ago"},
        {-366 * 24 * 3600'000LL, "去年", "last year"},
        {-3 * 366 * 24 * 3600'000LL, "3年前", "3 years ago"},
        {2 * 3600'000LL, "2小时后", "in 2 hours"},
        {24 * 3600'000LL, "明天", "tomorrow"},
        {3 * 24 * 3600'000LL, "3天后", "in 3 days"},
    };
    for (const auto& c : cases) {
        const QDateTime when = now.addMSecs(c.offsetMs);
        EXPECT_EQ(RelativeDate::text(when, now, false), QString::fromUtf8(c.chinese)) << c.offsetMs;
        EXPECT_EQ(RelativeDate::text(when, now, true), QString::fromUtf8(c.english)) << c.offsetMs;
    }
}
