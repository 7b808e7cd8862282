#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <concepts>
#include <type_traits>
#include <vector>

// Every user-visible text is written in Chinese and is its own key in the string
// table. L() looks the text up and fills "{0}", "{1}", … with the arguments, one
// after the other on the growing text. Safe to call from any thread.
namespace Localization {

// The text of the current interface language; the key itself when it has no entry.
QString lookup(const QString& key);

// Fills the placeholders in order, as L does.
QString fill(QString text, const QStringList& arguments);

// Gives Qt's own texts (dialog buttons, the file dialog) the interface language by
// installing Qt's translations for it in the application; true when installed.
// Nothing is needed for English, Qt's own language.
bool installQtTranslations();

// The plain textual form of an argument: texts as they are, numbers in decimal.
inline QString describe(const QString& s)
{
    return s;
}
inline QString describe(const char* s)
{
    return QString::fromUtf8(s);
}
inline QString describe(QStringView s)
{
    return s.toString();
}
inline QString describe(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
template <std::integral T>
requires(!std::same_as<T, bool>) QString describe(T n)
{
    return QString::number(n);
}
template <std::floating_point T>
QString describe(T d)
{
    return QString::number(double(d), 'g', QLocale::FloatingPointShortest);
}

} // namespace Localization

template <typename... Args>
QString L(const QString& key, const Args&... args)
{
    return Localization::fill(Localization::lookup(key), QStringList{Localization::describe(args)...});
}

// The interface-language override offered on the settings page.
namespace AppLanguage {

struct Option {
    QString code;
    QString name;
};

// Follow the system, Simplified Chinese, English.
const std::vector<Option>& options();
// The stored override code, or the empty text.
QString current();
// Stores the override, or removes it for the empty code. Takes effect at the next launch.
void set(const QString& code);

} // namespace AppLanguage
