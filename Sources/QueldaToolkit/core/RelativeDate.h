#pragma once

#include <QDateTime>
#include <QString>

// A moment told relative to now in words ("昨天", "3分钟前", "last week", "in 2 hours"):
// the largest calendar unit in which the two moments differ (years, months, weeks,
// days, hours, minutes, seconds) with its count, said with the unit's own word
// where the language has one for that count. Units are written out in full. Qt has
// no such formatter, so every relative date shown comes from here.
namespace RelativeDate {

// In the interface language; calendar units are counted in the local time zone.
QString text(const QDateTime& when, const QDateTime& now);
QString text(const QDateTime& when, const QDateTime& now, bool english);

} // namespace RelativeDate
