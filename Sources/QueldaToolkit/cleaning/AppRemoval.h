#pragma once

#include "CleanItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Removing applications through the package manager that installed them: the
// user's Flatpak applications with `flatpak uninstall --user`, the system-wide ones
// in one administrator step, and Debian packages through PackageKit (`pkcon
// remove`, which asks polkit itself) or, where PackageKit is missing, in that
// administrator step with `apt-get remove`. A package whose removal would take
// other packages along is not removed. A removal counts only when the manager's
// own record says the application is gone. Runs synchronously on the caller's
// thread.
namespace AppRemoval {

// Removes the targets whose remover is a package manager (the others are left
// alone) and returns, for each of them that is still installed, why: its url → the
// reason for the user.
QHash<QString, QString> remove(const QList<CleanItem>& targets);

// The ref "app/<id>/<arch>/<branch>" of a Flatpak deployment folder; empty when
// the path is not shaped like one.
QString refOf(const QString& deployment);

// The administrator step: each system-wide Flatpak ref checked to be installed
// (flatpak info), each package checked to be installed (dpkg-query), APT's dry run
// checked to remove exactly these packages; then the refs uninstalled and the
// packages removed. Its inputs come from Flatpak's and dpkg's
// records, which no program of the user writes; each is checked for its shape by
// the caller and travels as one quoted word.
QString adminScript(const QStringList& systemRefs, const QStringList& packages);

} // namespace AppRemoval
