/*
 * Reads small files through raw descriptors and parses two kinds of content: a lone number and a
 * process stat line. The whole-file readers share one read loop, while numbers take a single read
 * into a stack buffer. The stat parser does no reading and works on text the caller already has.
 */
#include "ProcFiles.h"

#include "Roots.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace ProcFiles {

static bool readFd(int fd, QByteArray& buffer, qsizetype limit)
{
    // Unlike clear(), this keeps the allocation for a caller that reuses the buffer.
    buffer.resize(0);
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0)
            return false;
        // Only a zero count ends the file; a short read just leads to another. After an error the
        // buffer may hold a partial text.
        if (n == 0)
            return true;
        buffer.append(chunk, n);
        if (buffer.size() >= limit)
            return true;
    }
}

std::optional<QByteArray> read(const QString& logicalPath, qsizetype limit)
{
    const QByteArray path = Roots::system(logicalPath).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray data;
    const bool ok = readFd(fd, data, limit);
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return data;
}

bool readAt(int dirFd, const char* relative, QByteArray& buffer)
{
    const int fd = ::openat(dirFd, relative, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = readFd(fd, buffer, 1 << 16);
    ::close(fd);
    return ok;
}

bool isProcessName(std::string_view name)
{
    // The empty check is needed because all_of is true for an empty range.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<quint64> number(const QString& logicalPath)
{
    return numberAt(Roots::system(logicalPath).toLocal8Bit().constData());
}

std::optional<quint64> numberAt(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[64];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    // A full buffer may hold a cut-off number, so at most 63 bytes are accepted.
    if (n <= 0 || n == sizeof text)
        return std::nullopt;
    bool ok = false;
    const quint64 value = QByteArray::fromRawData(text, qsizetype(n)).trimmed().toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<Stat> parseStat(const QByteArray& text)
{
    const qsizetype open = text.indexOf('(');
    // Searching from the end keeps parentheses inside the name: "42 (a) b) S 1" gives the name "a)
    // b" and the fields "S" and "1".
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    Stat stat;
    stat.comm = text.mid(open + 1, std::min<qsizetype>(close - open - 1, 64));
    stat.fields = text.mid(close + 2).split(' ');
    return stat;
}

} // namespace ProcFiles
