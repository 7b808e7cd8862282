#pragma once

#include "Packages.h"

#include <QString>
#include <QStringList>

#include <optional>

// The static code-signature check of a program. Linux programs carry no embedded
// signature; what vouches for one here is the package manager: a program that an
// installed Debian package put in place, whose content still has the MD5 digest
// dpkg recorded for it, counts as signed, with the subject "Debian: <package>
// <version>"; a packaged program whose content differs is invalid; one no package
// recorded is unsigned. A link is judged by the file it leads to, since that is
// the content that runs.
//
// Before dpkg's records comes a table kept under the system root,
// "/var/lib/QueldaToolkit/code-signatures.json", where a user or a test can
// describe a program: a JSON object from a program's path (as the system names it,
// without the test root) to "adhoc", "invalid", or an object
// {"certificates": ["<subject of the signing certificate>", …]}.
//
// Only regular files are read: a FIFO or a device at a program's path is no code,
// and opening it never waits for a writer. Safe to call from any thread.
namespace CodeSigning {

struct Signature {
    bool valid = false;
    // Subject summaries, the signing certificate first; empty for an ad hoc signature.
    QStringList certificates;
};

enum class Kind { Unsigned, Invalid, AdHoc, Certificate };

// The table's location on this system.
QString tablePath();

// dpkg's records of a run of programs (paths on this machine), read once for all
// of them.
Packages::FileRecords packageRecords(const QStringList& paths);

// The signature of the program at `path` (a path on this machine, inside the test
// root where one is set). Absent when there is no code to check: nothing can be
// opened at the path (a link to nothing, a missing file) or it is not a regular
// file. The first form reads dpkg's records of this one program; the second looks
// the program up in records read for a run of programs that included it.
std::optional<Signature> check(const QString& path);
std::optional<Signature> check(const QString& path, const Packages::FileRecords& records);

// Records a program's signature in the table (tests, and a user describing a program).
// `logicalPath` is the path as the system names it; `subject` is used for Kind::Certificate.
bool record(const QString& logicalPath, Kind kind, const QString& subject = {});

} // namespace CodeSigning
