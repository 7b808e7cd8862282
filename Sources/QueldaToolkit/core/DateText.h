#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates as the user reads them. Every date shown goes through here, so it follows
// the interface language rather than the process's locale, which may be "C" or a
// language the interface does not speak.
namespace DateText {

// The locale of the interface language: Chinese (China) or English (United States).
QLocale locale();

// An abbreviated date without time: "2026年12月16日", "Dec 16, 2026".
QString day(const QDate& date, const QLocale& in = locale());

// The moment in a date pattern, with month and day names of the interface language.
QString format(const QDateTime& when, const QString& pattern, const QLocale& in = locale());

} // namespace DateText
