// The runs of the archive queue: extracting (in this process, through
// libarchive), decompressing single files and zipping (through gunzip, bunzip2, xz
// and zip).

#include "Extractor.h"

#include "ArchivePack.h"
#include "ArchiveUnpack.h"
#include "FS.h"
#include "FolderList.h"
#include "Localization.h"
#include "PathBytes.h"
#include "Roots.h"
#include "Tools.h"
#include "Trash.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QMutex writableMutex;
Extractor::WritableTest writableTest;

bool writable(const QString& folder)
{
    {
        QMutexLocker lock(&writableMutex);
        if (writableTest)
            return writableTest(folder);
    }
    return ::access(PathBytes::encode(folder).constData(), W_OK) == 0;
}

QString parentOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

QString nameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Where a name's last extension starts (its last full stop), or -1 when it has
// none; a leading full stop begins a hidden name, not an extension.
qsizetype extensionDot(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? dot : -1;
}

// Moves `from` to a free name based on `target` without ever replacing what is
// there: the name is picked again when something appeared at it meanwhile. A link
// moves as the link itself. Returns the final path, or the empty text and *error.
// A file system without RENAME_NOREPLACE (an NTFS drive) still takes the move.
QString moveToFreeName(const QString& from, const QString& target, int* error)
{
    const QByteArray source = PathBytes::encode(from);
    *error = EEXIST;
    for (int attempt = 0; attempt < 100 && *error == EEXIST; ++attempt) {
        const QString free = Extractor::unique(target);
        *error = Trash::renameNoReplace(AT_FDCWD, source.constData(), AT_FDCWD, PathBytes::encode(free).constData());
        if (*error == 0)
            return free;
    }
    return {};
}

// Creates a new file at a free name based on `target`; returns its descriptor
// (and *path), or -1 and *error.
int createAtFreeName(const QString& target, QString* path, int* error)
{
    *error = EEXIST;
    for (int attempt = 0; attempt < 100 && *error == EEXIST; ++attempt) {
        *path = Extractor::unique(target);
        const int fd =
            ::open(PathBytes::encode(*path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0)
            return fd;
        *error = errno;
    }
    return -1;
}

QString systemError(int err)
{
    return qt_error_string(err);
}

} // namespace

void Extractor::setWritableTest(WritableTest test)
{
    QMutexLocker lock(&writableMutex);
    writableTest = std::move(test);
}

QString Extractor::outputFolder(const QString& folder)
{
    if (writable(folder))
        return folder;
    return Roots::userFolder(Roots::UserFolder::downloads);
}

Extractor::RunResult Extractor::run(const QStringList& args, const QString& cwd,
                                    const std::function<void(const QString&)>& onLine, int outFd)
{
    RunResult result;
    if (args.isEmpty())
        return result;
    Process::Options options;
    // TZ names the zone the tools would use anyway; set, it spares them a look at
    // /etc/localtime for every entry's date, which halves a long ZIP listing.
    options.environment = QStringList{QStringLiteral("LANG=C.UTF-8"), QStringLiteral("LC_ALL=C.UTF-8"),
                                      QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("TZ=:/etc/localtime")};
    options.workingDirectory = cwd;
    options.captureErr = true;
    options.outFd = outFd;
    // A line may arrive in two pieces: the unfinished end of a piece waits for
    // the rest, so every line is reported once and whole.
    QByteArray partial;
    if (onLine) {
        options.onErr = [&onLine, &partial](QByteArrayView piece) {
            qsizetype start = 0;
            for (qsizetype nl = piece.indexOf('\n'); nl >= 0; nl = piece.indexOf('\n', start)) {
                partial.append(piece.sliced(start, nl - start));
                if (!partial.isEmpty())
                    onLine(QString::fromUtf8(partial));
                partial.clear();
                start = nl + 1;
            }
            partial.append(piece.sliced(start));
        };
    }
    const Process::Result r = Tools::run(args.first(), args.mid(1), options);
    if (onLine && !partial.isEmpty())
        onLine(QString::fromUtf8(partial));
    if (!r.started) {
        result.err = systemError(r.startError ? r.startError : ENOENT);
        return result;
    }
    result.status = r.exitStatus;
    result.out = r.out;
    result.err = QString::fromUtf8(r.err);
    return result;
}

namespace {

// The tool that writes a file compressed alone to its standard output, for an
// extension of one compressor (empty for any other), and the exit status with which
// it means a warning: the output is whole, and the tool says something about the
// input (gzip and xz with 2, for bytes after the compressed data). bzip2 has none.
struct Decompressor {
    QStringList command;
    int warning = -1;
};

Decompressor decompressor(const QString& ext)
{
    if (ext == u"gz")
        return {{QStringLiteral("/usr/bin/gunzip"), QStringLiteral("-c")}, 2};
    if (ext == u"bz2")
        return {{QStringLiteral("/usr/bin/bunzip2"), QStringLiteral("-c")}};
    if (ext == u"xz")
        return {{QStringLiteral("/usr/bin/xz"), QStringLiteral("--format=xz"), QStringLiteral("-dc")}, 2};
    if (ext == u"lzma")
        return {{QStringLiteral("/usr/bin/xz"), QStringLiteral("--format=lzma"), QStringLiteral("-dc")}, 2};
    return {};
}

// The last line a tool said, as plain text.
QString lastLine(const QString& text)
{
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : Extractor::shownName(lines.last().trimmed(), 300);
}

// A lone compressed file, not a tar: decompressed beside the archive, streamed
// into the target so no size of file is held in memory.
Extractor::Outcome decompressAlone(const QString& archive, const QString& outDir, const Decompressor& tool)
{
    const QString name = nameOf(archive);
    const qsizetype dot = extensionDot(name);
    QDir().mkpath(outDir);
    QString target;
    int error = 0;
    const int fd = createAtFreeName(outDir + u'/' + (dot > 0 ? name.left(dot) : name), &target, &error);
    if (fd < 0)
        return Extractor::explain(systemError(error), false);
    const Extractor::RunResult r = Extractor::run(tool.command + QStringList{archive}, {}, {}, fd);
    const bool closed = ::close(fd) == 0;
    if (closed && r.status == 0)
        return Extractor::Placed(target);
    // A warning leaves the output whole: it is kept, and the warning is shown.
    if (closed && r.status == tool.warning)
        return Extractor::Placed(target, L("解压完成，但有警告：{0}", lastLine(r.err)));
    ::unlink(PathBytes::encode(target).constData());
    return Extractor::explain(r.err, false);
}

// Progress as the queue shows it. Where the archive tells its number of entries
// up front (a ZIP), every 20th entry is reported against it. A compressed stream
// tells it only at its end, so its progress is the part of the archive read, in
// thousandths.
class ProgressReport {
public:
    ProgressReport(const Extractor::Progress& progress, int total, qint64 archiveSize)
        : m_progress(progress)
        , m_total(total)
        , m_size(archiveSize)
    {
        m_progress(0, m_total >= 0 ? m_total : 1000);
    }
    void operator()(int entries, qint64 bytesRead)
    {
        if (m_total >= 0) {
            if (entries > m_last && entries % 20 == 0)
                m_progress(entries, m_total);
            m_last = qMax(m_last, entries);
        } else if (m_size > 0) {
            const int part = int(qMin<qint64>(1000, bytesRead * 1000 / m_size));
            if (part > m_last) {
                m_last = part;
                m_progress(part, 1000);
            }
        }
    }

private:
    const Extractor::Progress& m_progress;
    int m_total;
    qint64 m_size;
    int m_last = 0;
};

// What the user is told about entries left out or failed, beside the result.
QString skippedNote(const ArchiveUnpack::Result& r)
{
    QStringList names;
    for (const QString& name : r.skippedNames)
        names.append(Extractor::shownName(name));
    QString list = names.join(L("、"));
    if (r.skipped > names.size())
        list += L(" 等");
    return L("已跳过 {0} 个设备文件或管道：{1}", Count(r.skipped), list);
}

} // namespace

Extractor::Outcome Extractor::runExtract(const QString& archive, const std::optional<QString>& password, bool skipJunk,
                                         const Progress& progress)
{
    const QString ext = QFileInfo(archive).suffix().toLower();
    const QString outDir = outputFolder(parentOf(archive));
    // A compressed file is a tar when its content begins with a tar header;
    // anything else behind one compressor's extension is one file (a disc image
    // begins with zeros, which a tar reader would take for an empty archive).
    if (const Decompressor tool = decompressor(ext);
        !tool.command.isEmpty() && !ArchiveUnpack::startsWithTarHeader(archive))
        return decompressAlone(archive, outDir, tool);

    // An empty password counts as none, not as a wrong one.
    const bool triedPassword = password && !password->isEmpty();
    const std::optional<QByteArray> passphrase =
        triedPassword ? std::optional<QByteArray>(password->toUtf8()) : std::nullopt;
    const ArchiveUnpack::Survey survey = ArchiveUnpack::survey(archive, passphrase);
    if (!survey.readable)
        return explain(survey.error, triedPassword);
    const bool gbk = ext == u"zip" && survey.legacyNames;

    const QString temp = outDir + QStringLiteral("/.quelda-extract-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    if (!QDir().mkpath(temp))
        return Failure{L("无法在“{0}”里创建文件夹", nameOf(outDir)), false};

    ProgressReport report(progress, survey.entries, QFileInfo(archive).size());
    const ArchiveUnpack::Result r = ArchiveUnpack::unpack(archive, passphrase, gbk, skipJunk, temp, std::ref(report));
    // The first reason, with the entry it was about, as plain text.
    const QString reason =
        shownName(r.firstFailed.isEmpty() ? r.firstError : r.firstFailed + QStringLiteral(": ") + r.firstError, 300);
    if (r.needsPassphrase || (r.extracted == 0 && (r.stopped || r.failed > 0))) {
        QDir(temp).removeRecursively();
        return explain(reason, triedPassword);
    }

    // Whether one entry or several came out: two names tell, however many there are.
    // The names as the file system has them: an entry's name need not be UTF-8.
    const QStringList top = FolderList::names(temp).mid(0, 2);
    QString placed;
    int error = 0;
    if (top.size() == 1) {
        placed = moveToFreeName(temp + u'/' + top.first(), outDir + u'/' + top.first(), &error);
        if (!placed.isEmpty())
            ::rmdir(PathBytes::encode(temp).constData());
    } else {
        placed = moveToFreeName(temp, outDir + u'/' + baseName(archive), &error);
    }
    if (placed.isEmpty()) {
        // Name the hidden folder, so what was extracted can still be found.
        return Failure{L("{0}（解压出的文件在“{1}”里）", systemError(error), FS::tilde(temp)), false};
    }

    std::optional<QString> note;
    if (r.skipped > 0)
        note = skippedNote(r);
    if (r.failed > 0 || r.stopped) {
        // The entries that came out whole stay; the message says what did not.
        QString message =
            L("{0}；{1} 项没有解出，其余已保留", explain(reason, triedPassword).message, Count(qMax(r.failed, 1)));
        if (note)
            message += L("；") + *note;
        return Failure{message, false, placed};
    }
    return Placed(placed, note);
}

Extractor::Outcome Extractor::runCompress(const QStringList& items, const std::optional<QString>& password)
{
    if (items.isEmpty())
        return Failure{L("压缩失败"), false};
    const QString common = parentOf(items.first());
    for (const QString& item : items) {
        if (parentOf(item) != common)
            return Failure{L("一次只能压缩同一个文件夹里的文件"), false};
    }
    const QString outDir = outputFolder(common);
    QDir().mkpath(outDir);
    const QString name = items.size() == 1 ? nameOf(items.first()) : L("归档");
    const QString zipPath = unique(outDir + u'/' + name + QStringLiteral(".zip"));

    // With a password the archive is written here: given to zip, it would stand in
    // zip's arguments, which every account can read while it runs.
    if (password && !password->isEmpty()) {
        QStringList names;
        for (const QString& item : items)
            names.append(nameOf(item));
        const ArchivePack::Result packed = ArchivePack::zip(common, names, zipPath, password->toUtf8());
        if (!packed.ok)
            return Failure{L("压缩失败：{0}", packed.error.left(500)), false};
        return zipPath;
    }
    QStringList cmd{QStringLiteral("/usr/bin/zip"), QStringLiteral("-r"), QStringLiteral("-y"),
                    QStringLiteral("-X"),           QStringLiteral("-q"), zipPath};
    // "./" keeps a name that begins with "-" from reading as an option; zip still
    // stores the plain name, takes an existing name literally and applies the
    // exclusions below (which "--" and "-nw" would switch off).
    for (const QString& item : items)
        cmd << QStringLiteral("./") + nameOf(item);
    cmd << QStringLiteral("-x") << QStringLiteral("*.DS_Store") << QStringLiteral("-x") << QStringLiteral("__MACOSX*")
        << QStringLiteral("-x") << QStringLiteral("*/._*");

    const RunResult r = run(cmd, common);
    if (r.status != 0) {
        QFile::remove(zipPath);
        // zip says why on its standard output; the first line that says anything
        // is the reason.
        QString reason;
        for (const QString& text : {r.err, QString::fromUtf8(r.out.left(64 * 1024))}) {
            for (const QString& line : text.split(u'\n')) {
                if (reason.isEmpty())
                    reason = line.trimmed();
            }
        }
        return Failure{L("压缩失败：{0}", reason.left(500)), false};
    }
    return zipPath;
}

Extractor::Failure Extractor::explain(const QString& err, bool triedPassword)
{
    const QString lower = err.toLower();
    if (lower.contains(u"passphrase"))
        return {triedPassword ? L("密码不对，请重新输入") : L("这个压缩包有密码"), true};
    if (lower.contains(u"encrypt"))
        return {L("这是加密的 7z / RAR 压缩包，暂不支持。可以用 Keka 等软件解压。"), false};
    if (lower.contains(u"unrecognized archive format"))
        return {L("无法识别的压缩格式，文件可能已损坏或不完整"), false};
    if (lower.contains(u"truncated") || lower.contains(u"premature end"))
        return {L("压缩包不完整（可能没下载完，或是分卷压缩缺少其他分卷）"), false};
    if (lower.contains(u"multi-volume") || lower.contains(u"multivolume"))
        return {L("暂不支持分卷压缩包"), false};

    QString detail;
    for (QString piece : err.split(u'\n', Qt::SkipEmptyParts)) {
        piece.remove(QStringLiteral("bsdtar: "));
        if (!piece.startsWith(u"x "))
            detail = piece;
    }
    if (detail.isEmpty())
        return {L("解压失败"), false};
    return {L("解压失败：{0}", detail), false};
}

QString Extractor::shownName(const QString& name, qsizetype limit)
{
    QString shown;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (shown.size() >= limit) {
            shown += u'…';
            break;
        }
        const char16_t c = name[i].unicode();
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
        const bool direction =
            c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        if (control || direction) {
            const QString hex = QString::number(uint(c), 16).toUpper();
            shown += control ? QStringLiteral("\\x") + hex.rightJustified(2, u'0')
                             : QStringLiteral("\\u") + hex.rightJustified(4, u'0');
        } else
            shown += name[i];
    }
    return shown;
}

QString Extractor::baseName(const QString& archive)
{
    const QString name = nameOf(archive);
    const QString lower = name.toLower();
    for (const char* ext : {".tar.gz", ".tar.bz2", ".tar.xz", ".tar.lzma", ".tgz", ".tbz2", ".tbz", ".txz", ".tlz"}) {
        const QLatin1StringView e(ext);
        if (lower.endsWith(e))
            return name.chopped(e.size());
    }
    const qsizetype dot = extensionDot(name);
    return dot > 0 ? name.left(dot) : name;
}

QString Extractor::unique(const QString& path)
{
    if (!FS::exists(path))
        return path;
    const QString folder = parentOf(path);
    const QString name = nameOf(path);
    const qsizetype dot = extensionDot(name);
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = folder + u'/' + stem + u' ' + QString::number(n) + ext;
        if (!FS::exists(candidate))
            return candidate;
    }
}
