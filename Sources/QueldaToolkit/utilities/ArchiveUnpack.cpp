#include "ArchiveUnpack.h"

#include "PathBytes.h"
#include "ThreadLocale.h"

#include <QFile>
#include <QStringDecoder>

#include <archive.h>
#include <archive_entry.h>

#include <QFileInfo>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace ArchiveUnpack {

namespace {

// Large enough that a compressed archive is read in few calls.
constexpr size_t readBlock = 128 * 1024;
// Names of skipped entries kept for the message; the rest are only counted.
constexpr int keptNames = 3;

// Under C.UTF-8 names are written as the UTF-8 they are stored as and a legacy code
// page is converted to UTF-8, whatever locale the process runs in.
constexpr const char* namesLocale = "C.UTF-8";

struct Reader {
    archive* a = archive_read_new();
    ~Reader() { archive_read_free(a); }
    QString error() const
    {
        const char* text = archive_error_string(a);
        return text ? QString::fromUtf8(text) : QStringLiteral("Unknown error");
    }
};

// Opens the archive for reading with every format and compression libarchive
// knows; false with the reader's error when it cannot be opened.
bool open(Reader& r, const QString& path, const std::optional<QByteArray>& passphrase, const char* options = nullptr)
{
    archive_read_support_filter_all(r.a);
    archive_read_support_format_all(r.a);
    if (passphrase)
        archive_read_add_passphrase(r.a, passphrase->constData());
    if (options)
        archive_read_set_options(r.a, options);
    return archive_read_open_filename(r.a, PathBytes::encode(path).constData(), readBlock) == ARCHIVE_OK;
}

int baseFormat(archive* a)
{
    return archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
}

bool isSpecial(mode_t type)
{
    return type == AE_IFBLK || type == AE_IFCHR || type == AE_IFIFO || type == AE_IFSOCK;
}

// A name as it is written below the folder: leading "/" dropped, as tar tools do;
// empty when nothing is left; nullopt when a component is "..".
std::optional<QByteArray> inside(QByteArrayView name)
{
    while (name.startsWith('/'))
        name = name.sliced(1);
    for (const QByteArrayView part : QByteArray::fromRawData(name.data(), name.size()).split('/')) {
        if (part == "..")
            return std::nullopt;
    }
    return name.toByteArray();
}

bool mentionsPassphrase(const QString& error)
{
    return error.contains(u"passphrase", Qt::CaseInsensitive);
}

} // namespace

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

bool isJunk(QByteArrayView name)
{
    for (const QByteArrayView part : QByteArray::fromRawData(name.data(), name.size()).split('/')) {
        if (part == "__MACOSX" || part == ".DS_Store" || part.startsWith("._"))
            return true;
    }
    return false;
}

bool isTarHeader(QByteArrayView block)
{
    if (block.size() < 512)
        return false;
    // The checksum field: octal digits after optional spaces, ended by a space or NUL.
    qsizetype i = 148;
    while (i < 156 && block[i] == ' ')
        ++i;
    unsigned long stored = 0;
    int digits = 0;
    for (; i < 156 && block[i] >= '0' && block[i] <= '7'; ++i, ++digits)
        stored = stored * 8 + unsigned(block[i] - '0');
    if (digits == 0)
        return false;
    // The sum of the header's bytes with the checksum field read as spaces; old
    // tools summed them as signed bytes.
    unsigned long sum = 0;
    long signedSum = 0;
    for (qsizetype k = 0; k < 512; ++k) {
        const char c = k >= 148 && k < 156 ? ' ' : block[k];
        sum += static_cast<unsigned char>(c);
        signedSum += static_cast<signed char>(c);
    }
    return stored == sum || long(stored) == signedSum;
}

bool startsWithTarHeader(const QString& archive)
{
    const ThreadLocale locale(namesLocale);
    Reader r;
    archive_read_support_filter_all(r.a);
    archive_read_support_format_raw(r.a);
    if (archive_read_open_filename(r.a, PathBytes::encode(archive).constData(), readBlock) != ARCHIVE_OK)
        return false;
    archive_entry* entry = nullptr;
    if (archive_read_next_header(r.a, &entry) != ARCHIVE_OK)
        return false;
    char block[512];
    size_t have = 0;
    while (have < sizeof block) {
        const la_ssize_t n = archive_read_data(r.a, block + have, sizeof block - have);
        if (n <= 0)
            break;
        have += size_t(n);
    }
    return isTarHeader(QByteArrayView(block, qsizetype(have)));
}

namespace {

quint64 little(QByteArrayView bytes, qsizetype at, int size)
{
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | uchar(bytes[at + i]);
    return value;
}

// The largest central directory read straight; a larger one is left to the library.
constexpr qint64 maxDirectory = 64 << 20;

} // namespace

std::optional<ZipDirectory> readZipDirectory(const QString& archive)
{
    // Opened by its bytes: Qt would name a file whose name is not UTF-8 another way.
    const int fd = ::open(PathBytes::encode(archive).constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    const qint64 size = file.size();
    // The end record: 22 bytes and a comment of up to 65,535, whose length must
    // reach the file's end exactly.
    const qint64 tailSize = qMin<qint64>(size, 22 + 0xFFFF);
    if (tailSize < 22 || !file.seek(size - tailSize))
        return std::nullopt;
    const QByteArray tail = file.read(tailSize);
    if (tail.size() != tailSize)
        return std::nullopt;
    qsizetype end = -1;
    for (qsizetype at = tail.size() - 22; at >= 0; --at) {
        if (tail[at] == 'P' && QByteArrayView(tail).sliced(at, 4) == "PK\x05\x06"
            && qsizetype(little(tail, at + 20, 2)) == tail.size() - at - 22) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return std::nullopt;
    quint64 entries = little(tail, end + 10, 2);
    quint64 directorySize = little(tail, end + 12, 4);
    quint64 directoryOffset = little(tail, end + 16, 4);
    if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
        // ZIP64: a locator just before the end record names the larger one.
        if (end < 20 || QByteArrayView(tail).sliced(end - 20, 4) != "PK\x06\x07")
            return std::nullopt;
        const quint64 at = little(tail, end - 20 + 8, 8);
        if (at > quint64(size) - 56 || !file.seek(qint64(at)))
            return std::nullopt;
        const QByteArray record = file.read(56);
        if (record.size() != 56 || QByteArrayView(record).first(4) != "PK\x06\x06")
            return std::nullopt;
        entries = little(record, 32, 8);
        directorySize = little(record, 40, 8);
        directoryOffset = little(record, 48, 8);
    }
    if (directorySize > quint64(maxDirectory) || directoryOffset > quint64(size)
        || directorySize > quint64(size) - directoryOffset || entries > directorySize / 46
        || !file.seek(qint64(directoryOffset)))
        return std::nullopt;
    const QByteArray directory = file.read(qint64(directorySize));
    if (directory.size() != qsizetype(directorySize))
        return std::nullopt;

    ZipDirectory z;
    qsizetype at = 0;
    while (at < directory.size()) {
        if (directory.size() - at < 46 || QByteArrayView(directory).sliced(at, 4) != "PK\x01\x02")
            return std::nullopt;
        const bool utf8Flag = little(directory, at + 8, 2) & 0x0800;
        const qsizetype nameLength = qsizetype(little(directory, at + 28, 2));
        const qsizetype extraLength = qsizetype(little(directory, at + 30, 2));
        const qsizetype commentLength = qsizetype(little(directory, at + 32, 2));
        const qsizetype next = at + 46 + nameLength + extraLength + commentLength;
        if (next > directory.size())
            return std::nullopt;
        const QByteArrayView name = QByteArrayView(directory).sliced(at + 46, nameLength);
        if (!utf8Flag && !z.legacyNames && !isUtf8(name)) {
            // A name the writer also gave in UTF-8 (the Unicode path field) is read that way.
            bool unicodePath = false;
            for (qsizetype e = at + 46 + nameLength; e + 4 <= at + 46 + nameLength + extraLength;) {
                const quint64 id = little(directory, e, 2);
                unicodePath |= id == 0x7075;
                e += 4 + qsizetype(little(directory, e + 2, 2));
            }
            z.legacyNames = !unicodePath;
        }
        ++z.entries;
        at = next;
    }
    if (quint64(z.entries) != entries)
        return std::nullopt;
    return z;
}

Survey survey(const QString& archive, const std::optional<QByteArray>& passphrase)
{
    Survey s;
    // A ZIP's directory, read straight, says all the first look needs; the
    // library would read every entry's own header and convert every date.
    if (const std::optional<ZipDirectory> z = readZipDirectory(archive)) {
        s.readable = s.zip = true;
        s.entries = z->entries;
        s.legacyNames = z->legacyNames;
        return s;
    }
    const ThreadLocale locale(namesLocale);
    Reader r;
    archive_entry* entry = nullptr;
    if (!open(r, archive, passphrase)) {
        s.error = r.error();
        return s;
    }
    int status = archive_read_next_header(r.a, &entry);
    if (status < ARCHIVE_WARN) {
        s.error = r.error();
        return s;
    }
    s.readable = true;
    s.tar = baseFormat(r.a) == ARCHIVE_FORMAT_TAR;
    s.zip = baseFormat(r.a) == ARCHIVE_FORMAT_ZIP;
    if (!s.zip)
        return s;
    // A ZIP on disk is read through its directory: going from entry to entry
    // seeks past the data instead of decompressing it.
    s.entries = 0;
    for (; status != ARCHIVE_EOF; status = archive_read_next_header(r.a, &entry)) {
        if (status < ARCHIVE_WARN) {
            s.readable = false;
            s.error = r.error();
            return s;
        }
        ++s.entries;
        // Unmarked names come as the bytes stored.
        if (const char* name = archive_entry_pathname(entry); name && !s.legacyNames)
            s.legacyNames = !isUtf8(name);
    }
    return s;
}

namespace {

// The extraction proper, with the folder as the working folder: names stay as
// short as the archive has them, so the checks against links look at the
// archive's own components only.
Result unpackHere(const QString& archive, const std::optional<QByteArray>& passphrase, bool legacyNames, bool skipJunk,
                  const Progress& progress)
{
    const ThreadLocale locale(namesLocale);
    Result result;
    Reader r;
    if (!open(r, archive, passphrase, legacyNames ? "zip:hdrcharset=CP936" : nullptr)) {
        result.stopped = true;
        result.firstError = r.error();
        return result;
    }
    struct archive* out = archive_write_disk_new();
    // Times as stored; owners and set-id bits never (they are not asked for), and
    // nothing through a link or with "..", whoever runs this.
    archive_write_disk_set_options(
        out, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);

    auto fail = [&result](const QByteArray& name, const QString& why) {
        ++result.failed;
        if (result.firstError.isEmpty()) {
            result.firstError = why;
            result.firstFailed = QString::fromUtf8(name);
        }
        if (mentionsPassphrase(why))
            result.needsPassphrase = true;
    };
    auto writeError = [out] {
        const char* text = archive_error_string(out);
        return text ? QString::fromUtf8(text) : QStringLiteral("Unknown error");
    };

    int handled = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(r.a, &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status == ARCHIVE_FATAL) {
            result.stopped = true;
            if (result.firstError.isEmpty())
                result.firstError = r.error();
            result.needsPassphrase |= mentionsPassphrase(r.error());
            break;
        }
        ++handled;
        if (status < ARCHIVE_WARN) {
            fail(QByteArray(), r.error());
            continue;
        }
        const char* stored = archive_entry_pathname(entry);
        if (!stored)
            stored = archive_entry_pathname_utf8(entry);
        const QByteArray name = stored ? QByteArray(stored) : QByteArray();
        if (isSpecial(archive_entry_filetype(entry))) {
            ++result.skipped;
            if (result.skippedNames.size() < keptNames)
                result.skippedNames.append(QString::fromUtf8(name));
            continue;
        }
        const std::optional<QByteArray> path = inside(name);
        if (!stored || !path) {
            fail(name, stored ? QStringLiteral("Path contains '..'") : r.error());
            continue;
        }
        // Clutter is left in the archive rather than written and deleted, so no
        // walk of what came out is needed.
        if (path->isEmpty() || (skipJunk && isJunk(*path)))
            continue;
        if (const char* link = archive_entry_hardlink(entry)) {
            const std::optional<QByteArray> target = inside(link);
            if (!target || target->isEmpty()) {
                fail(name, QStringLiteral("Hard link target is outside the archive"));
                continue;
            }
            archive_entry_copy_hardlink(entry, target->constData());
        }
        const QByteArray& full = *path;
        archive_entry_copy_pathname(entry, full.constData());
        const bool regular = archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry);
        if (archive_write_header(out, entry) < ARCHIVE_WARN) {
            fail(name, writeError());
            continue;
        }

        QString error;
        bool fatal = false;
        for (;;) {
            const void* data = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int read = archive_read_data_block(r.a, &data, &size, &offset);
            if (read == ARCHIVE_EOF)
                break;
            // A warning while reading data is a checksum that did not hold (a ZIP's
            // or RAR's CRC): the entry came out damaged, which is its failure.
            if (read != ARCHIVE_OK) {
                error = r.error();
                fatal = read == ARCHIVE_FATAL;
                break;
            }
            if (archive_write_data_block(out, data, size, offset) < ARCHIVE_WARN) {
                error = writeError();
                break;
            }
            if (progress)
                progress(handled - 1, archive_filter_bytes(r.a, -1));
        }
        if (archive_write_finish_entry(out) < ARCHIVE_WARN && error.isEmpty())
            error = writeError();
        if (!error.isEmpty()) {
            fail(name, error);
            // Only what came out whole is kept.
            if (regular)
                ::unlink(full.constData());
            if (fatal) {
                result.stopped = true;
                break;
            }
        } else {
            ++result.extracted;
        }
        if (progress)
            progress(handled, archive_filter_bytes(r.a, -1));
    }
    // Folders get their times once everything inside them is written.
    archive_write_close(out);
    archive_write_free(out);
    return result;
}

} // namespace

Result unpack(const QString& archive, const std::optional<QByteArray>& passphrase, bool legacyNames, bool skipJunk,
              const QString& folder, const Progress& progress)
{
    // A thread of its own whose working folder, unshared from the rest of the
    // process, is the folder: the other threads keep theirs, and the umask the
    // library reads and sets back stays this thread's too.
    Result result;
    const QString absoluteArchive = QFileInfo(archive).absoluteFilePath();
    std::thread worker([&] {
        if (::unshare(CLONE_FS) != 0 || ::chdir(PathBytes::encode(folder).constData()) != 0) {
            result.stopped = true;
            result.firstError = qt_error_string(errno);
            return;
        }
        result = unpackHere(absoluteArchive, passphrase, legacyNames, skipJunk, progress);
    });
    worker.join();
    return result;
}

} // namespace ArchiveUnpack
