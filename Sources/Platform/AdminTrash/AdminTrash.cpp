/*
 * Moves items into the user's Trash with administrator rights, in two halves that run as two
 * processes. move() reserves a place in the Trash for each item as the user, then has the
 * administrator runner start this same executable through script(). That process enters
 * helperMain(), which reads the requests from standard input, checks them with parse() and renames
 * each item in moveOne(). The halves share only the text format that script() writes and parse()
 * reads, so the two must change together.
 */
#include "AdminTrash.h"

#include "Trash.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace AdminTrash {

namespace {

// Ends the here-document in script(). No request line can equal it, since each one contains spaces
// and encoded slashes.
constexpr char endOfRequests[] = "QUELDA_TRASH_END";
constexpr qsizetype maxInput = 1 << 20;

bool isName(const QByteArray& name)
{
    // A slash or ".." would lead out of the folder the caller has opened, and a NUL byte would cut
    // the name short in the system call.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

QString failure(const QString& path, int err)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(err));
}

// Opens an absolute path from "/" one component at a time, following no link.
int openWithoutLinks(const QByteArray& path, int* out)
{
    if (!path.startsWith('/'))
        return EINVAL;
    // O_PATH is enough here: the descriptor only serves as the starting point for openat, fstat
    // and the rename.
    int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    for (const QByteArray& part : path.split('/')) {
        // Leading, doubled and trailing slashes give empty parts, so "/a//b/" walks a, then b.
        if (part.isEmpty())
            continue;
        if (!isName(part)) {
            close(fd);
            return EINVAL;
        }
        const int next = openat(fd, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved now because fstatat and close below may overwrite errno.
        int err = errno;
        struct stat st {};
        // With O_DIRECTORY and O_NOFOLLOW a link is reported as ENOTDIR; it becomes ELOOP so that
        // the message tells a link from a plain file.
        if (next < 0 && err == ENOTDIR && fstatat(fd, part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(st.st_mode))
            err = ELOOP;
        close(fd);
        if (next < 0)
            return err;
        fd = next;
    }
    *out = fd;
    return 0;
}

// Closes the descriptor on every return path of moveOne; -1 means nothing was opened.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
};

int moveOne(uid_t user, const Request& request)
{
    Fd from, files;
    if (int err = openWithoutLinks(QFile::encodeName(request.folder), &from.fd))
        return err;
    if (int err = openWithoutLinks(QFile::encodeName(request.files), &files.fd))
        return err;
    struct stat st {};
    // The owner is read from the open descriptor, so the folder checked is the very one the item
    // is renamed into.
    if (fstat(files.fd, &st) != 0)
        return errno;
    if (st.st_uid != user)
        return EPERM;
    return Trash::renameNoReplace(from.fd, QFile::encodeName(request.name).constData(), files.fd,
                                  QFile::encodeName(request.target).constData());
}

// Reads the requests: the user's id on the first line, then one request a line,
// its four fields percent-encoded and separated by a space.
bool parse(const QByteArray& input, uid_t* user, QList<Request>* requests)
{
    const QList<QByteArray> lines = input.split('\n');
    bool ok = false;
    const uint id = lines.first().toUInt(&ok);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // toUInt alone is more lenient, so the line must also consist of digits only.
    if (!ok || lines.first().isEmpty() || !std::all_of(lines.first().begin(), lines.first().end(), digit))
        return false;
    *user = uid_t(id);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        // Spaces inside a field arrive as %20, so a plain space only separates fields: "/a b"
        // travels as "%2Fa%20b".
        const QList<QByteArray> fields = lines[i].split(' ');
        if (fields.size() != 4)
            return false;
        QByteArray decoded[4];
        for (int f = 0; f < 4; ++f)
            decoded[f] = QByteArray::fromPercentEncoding(fields[f]);
        // Checked after decoding, because an encoded slash (%2F) in a name shows only then.
        if (!decoded[0].startsWith('/') || !isName(decoded[1]) || !decoded[2].startsWith('/') || !isName(decoded[3]))
            return false;
        requests->append({QFile::decodeName(decoded[0]), QFile::decodeName(decoded[1]), QFile::decodeName(decoded[2]),
                          QFile::decodeName(decoded[3])});
    }
    return !requests->isEmpty();
}

} // namespace

// The quoted here-document marker keeps the shell from expanding anything in the requests, and
// exec makes the helper's exit status the script's own.
QString script(const QString& program, uid_t user, const QList<Request>& requests)
{
    // Built by concatenation: a placeholder in the program's path must stay text.
    QString out = QStringLiteral("exec ") + Admin::shellQuote(program) + u' ' + QLatin1String(helperArgument)
        + QStringLiteral(" <<'") + QLatin1String(endOfRequests) + QStringLiteral("'\n") + QString::number(user) + u'\n';
    for (const Request& r : requests) {
        QByteArrayList fields;
        // The order must match the indexes parse() uses.
        for (const QString& field : {r.folder, r.name, r.files, r.target})
            fields.append(QFile::encodeName(field).toPercentEncoding());
        out += QString::fromLatin1(fields.join(' ')) + u'\n';
    }
    return out + QLatin1String(endOfRequests) + u'\n';
}

Admin::Result move(const QStringList& paths)
{
    QStringList problems;
    std::vector<Trash::Slot> reserved;
    QList<Request> requests;
    for (QString path : paths) {
        while (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        const qsizetype slash = path.lastIndexOf(u'/');
        // The folder without links as it stands now; the helper refuses it if any
        // part of it has become a link by the time it runs.
        const QString folder =
            slash < 0 ? QString() : QFileInfo(slash == 0 ? QStringLiteral("/") : path.left(slash)).canonicalFilePath();
        Trash::Slot slot;
        // canonicalFilePath() is empty for a folder that does not exist, which is reported as
        // ENOENT like a path without a slash.
        const int err = folder.isEmpty() ? ENOENT : Trash::reserve(path, &slot);
        if (err) {
            problems.append(failure(path, err));
            continue;
        }
        requests.append({folder, path.mid(slash + 1), slot.filesPath(), slot.name()});
        reserved.push_back(std::move(slot));
    }

    Admin::Result result;
    // Stands when there was nothing to run, so an empty list of paths succeeds.
    result.ok = true;
    if (!requests.isEmpty()) {
        const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
        result = Admin::runner().run(script(self, geteuid(), requests));
        // Each slot is asked whatever the result says, since a failed run may still have moved
        // some items.
        for (Trash::Slot& slot : reserved) {
            if (!slot.arrived())
                slot.release();
        }
    }
    // An item that could not be reserved makes the whole move fail even if the run succeeded, and
    // its message replaces the run's.
    if (!result.cancelled && !problems.isEmpty()) {
        result.ok = false;
        result.message = problems.first();
    }
    if (!result.ok && !result.cancelled)
        result.message = result.message.section(u'\n', 0, 0);
    return result;
}

// Reads and parses all input before the first rename, so a malformed request moves nothing.
int helperMain()
{
    QByteArray input;
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return 2;
        if (got == 0)
            break;
        input.append(chunk, got);
        if (input.size() > maxInput)
            return 2;
    }
    uid_t user = 0;
    QList<Request> requests;
    if (!parse(input, &user, &requests)) {
        std::fputs("malformed request\n", stderr);
        return 2;
    }
    int status = 0;
    for (const Request& r : requests) {
        // A failure is reported and the loop goes on, so one refused item does not hold back the
        // rest.
        if (const int err = moveOne(user, r)) {
            const QString path = r.folder == QLatin1String("/") ? u'/' + r.name : r.folder + u'/' + r.name;
            std::fprintf(stderr, "%s\n", failure(path, err).toLocal8Bit().constData());
            status = 1;
        }
    }
    return status;
}

} // namespace AdminTrash
