#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// dpkg's records of this machine's packages, read from /var/lib/dpkg through the
// system root: the status file (which packages are installed, their versions and
// the digests of their configuration files) and the info folder's "<package>.md5sums"
// and "<package>:<arch>.md5sums" files (the digests of every other packaged file).
// The records are root's and not changed here; they are still read with bounds,
// and a malformed line counts as absent. Safe to call from any thread.
namespace Packages {

// A record or configuration file of the system, read whole; empty when it cannot
// be read or is larger than `limit` bytes.
QByteArray readBounded(const QString& path, qint64 limit = 1024 * 1024);

// The version of an installed package (its name without architecture); absent
// when it is not installed.
std::optional<QString> installedVersion(const QString& name);

// An installed (configured) package as the status file records it.
struct Installed {
    QString name; // without architecture
    QString architecture;
    QString version;
    QString priority; // "required", "important", "standard", "optional", … or empty
    QString section;  // "utils", "contrib/metapackages", … or empty
    bool essential = false;
    qint64 installedKiB = 0; // dpkg's estimate of the space its files take
    QString depends;         // Pre-Depends and Depends, joined by ", "
    QString provides;
};

// The configured packages, in the status file's order.
QList<Installed> installed();

// The names of the packages this machine had and has no longer: those dpkg keeps
// only the configuration files of, and those its log (the current one and the one
// before it) says were removed or purged, less those installed now.
QSet<QString> removedNames();

// A Debian package name: lower-case letters, digits, "+", "-" and ".", starting
// with a letter or digit, at least two characters.
bool isPackageName(const QString& name);

// The package names a relationship field names (alternatives included, versions
// and architecture qualifiers left out), per clause: "a (>= 1) | b, c" gives
// [[a, b], [c]].
QList<QStringList> clauses(const QString& field);

// Whether any of the package's files may still be on disk: dpkg has a record of
// it in a state other than "config-files" or "not-installed".
bool hasFiles(const QString& name);

// A packaged file: who installed it and the MD5 digest dpkg recorded for it.
struct FileRecord {
    QString package; // without architecture
    QString version;
    QByteArray md5; // 32 lower-case hexadecimal digits
    bool operator==(const FileRecord&) const = default;
};

// The records of a set of files, read once for a run of lookups.
class FileRecords {
public:
    // The record of a file by its path as the system names it (without the test
    // root), under any of its merged-/usr names.
    std::optional<FileRecord> find(const QString& logicalPath) const;

private:
    friend FileRecords fileRecords(const QStringList& logicalPaths);
    QHash<QByteArray, FileRecord> m_records; // by dpkg's name of the file, without the leading "/"
};

// Reads the records of these files: one pass over the info folder, keeping only
// the lines about them.
FileRecords fileRecords(const QStringList& logicalPaths);

// The names one file has on a merged-/usr system, the path itself first:
// "/bin/x" and "/usr/bin/x" are one file, and so are the other top-level folders
// that are links into /usr ("/sbin", "/lib", "/lib32", "/lib64", "/libx32").
QStringList aliases(const QString& logicalPath);

} // namespace Packages
