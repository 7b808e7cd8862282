#pragma once

#include "CleanItem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The background half of moving a selection to the Trash: one Finder batch for the
// items that need an administrator, the package managers for the applications they
// installed (AppRemoval), the file manager's Trash for everything else, and the
// Dock tiles of removed applications. Runs synchronously on the caller's
// thread; every target is tried, whatever fails before it.
namespace TrashRun {

// Has Finder move paths to the Trash; absent on success, else Finder's answer.
using FinderTrash = std::function<std::optional<QString>(const QStringList& paths)>;

struct Outcome {
    QSet<QString> removed; // paths of the targets that are gone
    QStringList failures;  // one line per problem, in the order met
    qint64 freed = 0;      // bytes of the removed targets, without leftovers that stayed
};

// The paths handed to Finder: for each administrator target its uninstall target,
// then its related paths outside the home folder. Paths that no longer exist are
// left out (one vanished item would fail the whole batch), and a path named twice
// is named once.
QStringList finderBatch(const QList<CleanItem>& targets);

// Removes the targets and reports what happened. The Dock is cleaned of removed
// applications when updateDock is true.
Outcome perform(const QList<CleanItem>& targets, const FinderTrash& finder, bool updateDock = true);

} // namespace TrashRun
