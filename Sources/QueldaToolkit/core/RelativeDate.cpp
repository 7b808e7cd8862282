/*
 * Puts the two moments in order, then tries units from years down to seconds and words the first
 * one that fits. Years, months and days are counted by stepping the local calendar, weeks are
 * derived from days, and the smaller units come from elapsed seconds. The sign of the count
 * carries the direction to say(), which picks the wording.
 */
#include "RelativeDate.h"

#include "Language.h"

#include <array>
#include <cstdlib>

namespace RelativeDate {

namespace {

// The values index both tables below, so their rows must keep this order.
enum Unit { year, month, week, day, hour, minute, second };

struct Words {
    // The unit's own words for the counts −2 … 2 (empty where there is none).
    std::array<const char*, 5> named;
    const char* past; // "{0}" is the count
    const char* future;
    const char* pastOne; // English singular
    const char* futureOne;
};

// Indexed by Unit.
constexpr Words chinese[] = {
    {{"", "去年", "今年", "明年", ""}, "%1年前", "%1年后", "", ""},
    {{"", "上个月", "本月", "下个月", ""}, "%1个月前", "%1个月后", "", ""},
    {{"", "上周", "本周", "下周", ""}, "%1周前", "%1周后", "", ""},
    {{"前天", "昨天", "今天", "明天", "后天"}, "%1天前", "%1天后", "", ""},
    {{"", "", "这一时间 / 此时", "", ""}, "%1小时前", "%1小时后", "", ""},
    {{"", "", "此刻", "", ""}, "%1分钟前", "%1分钟后", "", ""},
    {{"", "", "现在", "", ""}, "%1秒钟前", "%1秒钟后", "", ""},
};

constexpr Words english[] = {
    {{"", "last year", "this year", "next year", ""}, "%1 years ago", "in %1 years", "1 year ago", "in 1 year"},
    {{"", "last month", "this month", "next month", ""}, "%1 months ago", "in %1 months", "1 month ago", "in 1 month"},
    {{"", "last week", "this week", "next week", ""}, "%1 weeks ago", "in %1 weeks", "1 week ago", "in 1 week"},
    {{"", "yesterday", "today", "tomorrow", ""}, "%1 days ago", "in %1 days", "1 day ago", "in 1 day"},
    {{"", "", "this hour", "", ""}, "%1 hours ago", "in %1 hours", "1 hour ago", "in 1 hour"},
    {{"", "", "this minute", "", ""}, "%1 minutes ago", "in %1 minutes", "1 minute ago", "in 1 minute"},
    {{"", "", "now", "", ""}, "%1 seconds ago", "in %1 seconds", "1 second ago", "in 1 second"},
};

QString say(Unit unit, qint64 count, bool inEnglish)
{
    const Words& w = inEnglish ? english[unit] : chinese[unit];
    // Adding 2 maps −2 … 2 onto indexes 0 … 4, and the range test must come first. A day count of
    // −2 finds "前天" in Chinese, but an empty word in English, which falls through to "2 days ago".
    if (count >= -2 && count <= 2 && *w.named[count + 2])
        return QString::fromUtf8(w.named[count + 2]);
    const qint64 n = std::llabs(count);
    if (inEnglish && n == 1)
        return QString::fromUtf8(count < 0 ? w.pastOne : w.futureOne);
    return QString::fromUtf8(count < 0 ? w.past : w.future).arg(n);
}

// The number of whole steps of `add` from `from` that stay at or before `to`.
template <typename Add>
qint64 whole(const QDateTime& from, const QDateTime& to, qint64 guess, Add add)
{
    // The guess only saves steps: the first loop corrects one that is too high, the second one
    // that is too low. From 31 December to 1 January the years differ by 1, yet the result is 0.
    qint64 n = std::max<qint64>(guess - 1, 0);
    while (n > 0 && add(from, n) > to)
        --n;
    // Each try adds to the original date, so shortened months do not add up: 31 January plus two
    // months is 31 March, not a date carried over from February's end.
    while (add(from, n + 1) <= to)
        ++n;
    return n;
}

} // namespace

QString text(const QDateTime& when, const QDateTime& now, bool inEnglish)
{
    // Equal moments count as not past and end as zero seconds, "now".
    const bool past = when < now;
    const QDateTime from = (past ? when : now).toLocalTime();
    const QDateTime to = (past ? now : when).toLocalTime();
    const qint64 sign = past ? -1 : 1;

    const qint64 years = whole(from, to, to.date().year() - from.date().year(),
                               [](const QDateTime& d, qint64 n) { return d.addYears(int(n)); });
    if (years > 0)
        return say(year, sign * years, inEnglish);
    // Less than a year is left here, so counting up from 0 takes few steps.
    const qint64 months = whole(from, to, 0, [](const QDateTime& d, qint64 n) { return d.addMonths(int(n)); });
    if (months > 0)
        return say(month, sign * months, inEnglish);
    // Yesterday 23:00 to today 01:00 crosses midnight but holds no whole day, so it becomes "2
    // hours ago".
    const qint64 days = whole(from, to, from.daysTo(to), [](const QDateTime& d, qint64 n) { return d.addDays(n); });
    // Division drops the rest: 20 days are told as 2 weeks.
    if (days >= 7)
        return say(week, sign * (days / 7), inEnglish);
    if (days > 0)
        return say(day, sign * days, inEnglish);
    const qint64 seconds = from.secsTo(to);
    if (seconds >= 3600)
        return say(hour, sign * (seconds / 3600), inEnglish);
    if (seconds >= 60)
        return say(minute, sign * (seconds / 60), inEnglish);
    return say(second, sign * seconds, inEnglish);
}

QString text(const QDateTime& when, const QDateTime& now)
{
    return text(when, now, Language::english());
}

} // namespace RelativeDate
