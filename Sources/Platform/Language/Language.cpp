/*
 * Settles on one interface language and keeps it for the life of the process. current() gathers
 * the stored override and the locale variables and passes them to choose(), while pin() sets a
 * value directly. Both go through the same once flag, so whichever runs first decides and the
 * other leaves the value alone.
 */
#include "Language.h"

#include "PreferenceDomain.h"

#include <QLocale>

#include <mutex>

namespace Language {

Interface choose(const QString& overrideCode, const QStringList& systemLanguages)
{
    QStringList wanted = systemLanguages;
    if (!overrideCode.isEmpty())
        wanted.prepend(overrideCode);
    // The first code that begins with zh or en decides: "de:en_US" passes over de and gives
    // English, while "fr" alone falls through to Chinese.
    for (const QString& code : wanted) {
        const QString c = code.toLower();
        if (c.startsWith(QLatin1String("zh")))
            return Interface::Chinese;
        if (c.startsWith(QLatin1String("en")))
            return Interface::English;
    }
    return Interface::Chinese;
}

namespace {
Interface value = Interface::Chinese;
std::once_flag once;
} // namespace

void pin(Interface language)
{
    std::call_once(once, [language] { value = language; });
}

Interface current()
{
    std::call_once(once, [] {
        QString overrideCode;
        if (auto list = Defaults::standard().persistentDomain().value(QStringLiteral("AppleLanguages")).toStringList();
            !list.isEmpty())
            overrideCode = list.first();
        QStringList system;
        // Only an explicitly chosen locale counts; the C locale says nothing.
        for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const QString v = qEnvironmentVariable(var);
            if (!v.isEmpty() && v != QLatin1String("C") && !v.startsWith(QLatin1String("C."))
                && v != QLatin1String("POSIX")) {
                system = v.split(u':');
                break;
            }
        }
        value = choose(overrideCode, system);
    });
    return value;
}

} // namespace Language
