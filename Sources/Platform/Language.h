#pragma once

#include <QString>

// The interface language of this process, decided once at first use: the override
// stored under "AppleLanguages" in the application's own preference domain, else
// the system's preferred languages. Chinese is the development language.
namespace Language {

enum class Interface { Chinese, English };

Interface current();
inline bool english() { return current() == Interface::English; }

// The decision itself, for a given override and list of system languages.
Interface choose(const QString& overrideCode, const QStringList& systemLanguages);

} // namespace Language
