#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The static code-signature check of a program. Linux programs carry no such
// signature, so what is known about them is a table kept under the system root,
// "/var/lib/QueldaToolkit/code-signatures.json", where a user or a test can read
// and change it: a JSON object from a program's path (as the system names it,
// without the test root) to "adhoc", "invalid", or an object
// {"certificates": ["<subject of the signing certificate>", …]}. A program that is
// not in the table is unsigned. Safe to call from any thread.
namespace CodeSigning {

struct Signature {
    bool valid = false;
    // Subject summaries, the signing certificate first; empty for an ad hoc signature.
    QStringList certificates;
};

enum class Kind { Unsigned, Invalid, AdHoc, Certificate };

// The table's location on this system.
QString tablePath();

// The signature of the program at `path` (a path on this machine, inside the test
// root where one is set). Absent when there is no code to check: nothing can be
// opened at the path (a link to nothing, a missing file).
std::optional<Signature> check(const QString& path);

// Records a program's signature in the table (tests, and a user describing a program).
// `logicalPath` is the path as the system names it; `subject` is used for Kind::Certificate.
bool record(const QString& logicalPath, Kind kind, const QString& subject = {});

} // namespace CodeSigning
