#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Archives read in this process through libarchive. A first look takes the
// decisions a listing would (can it be read, is it a tar or a ZIP, how many
// entries, are the ZIP's names in a legacy code page); the extraction then writes
// every entry below a folder in one pass, so a compressed archive is decompressed
// once, and entries that must never be created (device nodes, FIFOs, sockets)
// are left out before anything is written.
//
// Names are converted through a UTF-8 locale on the calling thread, whatever the
// process's locale, so they reach the disk as the UTF-8 the rest of the program
// reads. Callable from any thread; nothing is kept between calls.
namespace ArchiveUnpack {

struct Survey {
    bool readable = false; // the format was recognised and the first entry, or the end, was read
    QString error;         // why not, in the library's words
    bool tar = false;
    bool zip = false;
    // The number of entries where the archive tells it without being decompressed
    // (a ZIP's directory); -1 where only reading the whole archive would.
    int entries = -1;
    // A ZIP entry's name is not UTF-8: it was stored in a legacy code page.
    bool legacyNames = false;
};

// The first look. Only a ZIP is read past its first entry, through its directory.
Survey survey(const QString& archive, const std::optional<QByteArray>& passphrase);

// A ZIP's central directory read straight: its number of entries and whether a
// name is neither marked nor valid UTF-8. nullopt when the file has no directory
// that fits (not a ZIP, damaged, or one over 64 MiB), which the library then reads.
struct ZipDirectory {
    int entries = 0;
    bool legacyNames = false;
};
std::optional<ZipDirectory> readZipDirectory(const QString& archive);

// Whether the archive's content, decompressed, begins with a tar header whose
// checksum holds. A compressed disc image that begins with zeros does not, though
// a tar reader takes those zeros for the end of an empty archive.
bool startsWithTarHeader(const QString& archive);
// The same test on one 512-byte block.
bool isTarHeader(QByteArrayView block);

struct Result {
    int extracted = 0;
    int failed = 0;       // entries whose header was read but that were not written whole
    bool stopped = false; // reading ended before the archive's end
    QString firstError;   // the first reason an entry failed or reading stopped
    QString firstFailed;  // the name of the entry it was about, as the archive names it
    bool needsPassphrase = false;
    int skipped = 0;          // device nodes, FIFOs and sockets left out
    QStringList skippedNames; // the first few of them, as the archive names them
};

// Called after each entry and during long ones: entries handled so far and the
// bytes of the archive file read so far.
using Progress = std::function<void(int entries, qint64 bytesRead)>;

// Writes every entry below `folder`, on a thread of its own. Leading
// "/" are dropped, names with a ".." component are refused, nothing is written
// through a link, and what a failed entry wrote is removed. Owners and special
// permission bits are not restored. With `skipJunk`, macOS clutter (isJunk) is
// never written.
Result unpack(const QString& archive, const std::optional<QByteArray>& passphrase, bool legacyNames, bool skipJunk,
              const QString& folder, const Progress& progress);

// Whether a name lies in macOS clutter: a component named "__MACOSX" or
// ".DS_Store", or beginning with "._".
bool isJunk(QByteArrayView name);

bool isUtf8(QByteArrayView bytes);

} // namespace ArchiveUnpack
