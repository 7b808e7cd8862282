#include "DateText.h"

#include "Language.h"

namespace DateText {

QLocale locale()
{
    return Language::english() ? QLocale(QLocale::English, QLocale::UnitedStates)
                               : QLocale(QLocale::Chinese, QLocale::China);
}

QString day(const QDate& date, const QLocale& in)
{
    const bool chinese = in.language() == QLocale::Chinese;
    return in.toString(date, chinese ? QStringLiteral("yyyy年M月d日") : QStringLiteral("MMM d, yyyy"));
}

QString format(const QDateTime& when, const QString& pattern, const QLocale& in)
{
    return in.toString(when, pattern);
}

} // namespace DateText
