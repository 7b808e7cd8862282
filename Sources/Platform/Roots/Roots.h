#pragma once

#include <QString>

// Where the user's home and the system's fixed locations are on this machine.
// Every absolute system location ("/Applications", "/Library", "/etc/hosts", tool
// paths) goes through system(), so tests can point the whole program at a fixture
// tree with QUELDA_SYSTEM_ROOT and never touch the real system.
namespace Roots {

// The current user's home folder, from $HOME (read at every call, so tests may change it).
QString home();

// The prefix every system location is placed under: $QUELDA_SYSTEM_ROOT without a
// trailing slash, or the empty text on a real system.
QString systemRoot();

// Maps an absolute system path into the system root ("/Applications" →
// "<root>/Applications"). A relative path is returned unchanged.
QString system(const QString& path);

// The inverse of system(): a path inside the system root back to its logical
// location; any other path is returned unchanged.
QString logical(const QString& path);

// A path inside the home folder: home() + "/" + relative.
QString inHome(const QString& relative);

} // namespace Roots
