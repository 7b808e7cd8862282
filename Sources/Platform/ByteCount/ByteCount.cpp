#include "ByteCount.h"

#include <QLocale>

#include <cmath>

namespace ByteCount {

QString format(qint64 bytes, int base, Language::Interface language)
{
    const bool english = language == Language::Interface::English;
    if (bytes == 0)
        return english ? QStringLiteral("Zero KB") : QStringLiteral("零 KB");
    const bool negative = bytes < 0;
    const double magnitude = std::fabs(double(bytes));
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (magnitude < base) {
        const qint64 n = negative ? -bytes : bytes;
        const QString digits = QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
        if (english)
            return sign + digits + (n == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
        return sign + digits + QStringLiteral(" 字节");
    }
    static const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    static const int decimals[] = {0, 1, 2, 2, 2, 2};
    int unit = 0;
    double value = magnitude / base;
    for (;;) {
        const double scale = std::pow(10.0, decimals[unit]);
        const double rounded = std::round(value * scale) / scale;
        if (rounded < base || unit == 5) {
            value = rounded;
            break;
        }
        value /= base;
        ++unit;
    }
    QString text = QString::number(value, 'f', decimals[unit]);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return sign + text + u' ' + QLatin1String(units[unit]);
}

QString file(qint64 bytes)
{
    return format(bytes, 1000, Language::current());
}

QString memory(qint64 bytes)
{
    return format(bytes, 1024, Language::current());
}

} // namespace ByteCount
