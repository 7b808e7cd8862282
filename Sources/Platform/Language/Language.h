#pragma once

#include <QString>

// The interface language of this process, decided once at first use: the override
// stored under "AppleLanguages" in the application's own preference domain, else
// the system's preferred languages. Chinese is the development language.
namespace Language {

enum class Interface { Chinese, English };

Interface current();
inline bool english()
{
    return current() == Interface::English;
}

// Fixes the language before anything asks for it (tests pin Chinese, so their
// expectations do not depend on the account they run under). No effect afterwards.
void pin(Interface language);

// The decision itself, for a given override and list of system languages.
Interface choose(const QString& overrideCode, const QStringList& systemLanguages);

} // namespace Language
