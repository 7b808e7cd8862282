#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <type_traits>
#include <vector>

class QTranslator;

// A number of things, given to L() as one of its arguments: it fills its
// placeholder like any number and picks the form of the text for that number
// ("1 item", "2 items"). Chinese has one form; the English tables hold one per
// plural class. A text takes at most one count.
struct Count {
    qint64 n;
    explicit Count(qint64 value)
        : n(value)
    {
    }
};

// Every user-visible text is written in Chinese and is its own key in the string
// table. L() looks the text up and fills "{0}", "{1}", … with the arguments, one
// after the other on the growing text. Safe to call from any thread.
namespace Localization {

// The text of the current interface language; the key itself when it has no entry
// (with this machine's names for the parts a Chinese text names, see forThisMachine).
// With a count, the form of the text for that count.
QString lookup(const QString& key, std::optional<qint64> count = std::nullopt);

// The same lookup in the given tables, in order.
QString lookupIn(const std::vector<QTranslator*>& tables, const QString& key, std::optional<qint64> count);

// A Chinese text written for the platform the program was designed on names parts
// of that machine ("这台 Mac", "访达"); here it names this machine's counterparts.
// The English tables say the same in their own words.
QString forThisMachine(const QString& chinese);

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
inline QString describe(Count c)
{
    return QString::number(c.n);
}

template <typename T>
inline constexpr bool isCount = std::is_same_v<std::remove_cvref_t<T>, Count>;

template <typename... Args>
std::optional<qint64> countOf(const Args&... args)
{
    std::optional<qint64> found;
    (
        [&](const auto& a) {
            if constexpr (isCount<decltype(a)>)
                found = a.n;
        }(args),
        ...);
    return found;
}

} // namespace Localization

template <typename... Args>
QString L(const QString& key, const Args&... args)
{
    static_assert((0 + ... + int(Localization::isCount<Args>)) <= 1, "a text takes at most one Count: split it");
    return Localization::fill(Localization::lookup(key, Localization::countOf(args...)),
                              QStringList{Localization::describe(args)...});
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
