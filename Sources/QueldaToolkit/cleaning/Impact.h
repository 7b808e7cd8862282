#pragma once

#include "CleanItem.h"

#include <QList>
#include <QString>
#include <QStringList>

// The impact notes and risk grades every cleaning candidate carries: fixed notes
// other scanners attach as they are, the two ordered rule tables that recognise
// well-known cache folders by name, and the grading of log entries. The notes and
// tables are localised on first use and immutable afterwards, so background scans
// read them without locks.
namespace Impact {

// A note and its grade.
struct Note {
    QString text;
    Risk risk = Risk::safe;
};

// One row of a rule table: lower-case folder names or name stems, with their note.
struct Rule {
    QStringList names;
    QString text;
    Risk risk = Risk::safe;
};

// Installer images found in Downloads.
const QString& installer();
// Data of an application that is no longer installed.
const QString& orphan();
// Empty folders.
const QString& emptyFolder();
// Every installed application offered for removal.
const QString& uninstall();

// The rules for the direct children of ~/Library/Caches and of ~/.cache, in table order.
const QList<Rule>& libraryCacheRules();
const QList<Rule>& dotCacheRules();

// The first rule that recognises the name: the lower-cased name equals one of its
// names, or begins with one followed by ".", "-" or "_". nullptr when none does.
const Rule* match(const QString& name, const QList<Rule>& rules);

// The grade of an entry of ~/Library/Logs, by its last path component.
Note log(const QString& name);

} // namespace Impact
