// The selected phone's files: listing a folder, going up, copying both ways,
// deleting, and the folder shortcuts this phone has.
#include "AndroidManager.h"

#include "AdbText.h"
#include "Admin.h"
#include "FS.h"
#include "FolderList.h"
#include "Localization.h"
#include "OutsideText.h"
#include "PathBytes.h"
#include "Roots.h"
#include "Trash.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The two time columns exactly as the phone's own ls prints them: "2024-01-05" and
// "10:20". Older ls programs print other columns (no link count, "Jan  5"), and a
// row read with its columns shifted would name another file.
bool isDate(QStringView s)
{
    if (s.size() != 10 || s[4] != u'-' || s[7] != u'-')
        return false;
    for (qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!isDigit(s[i]))
            return false;
    }
    return true;
}

bool isTime(QStringView s)
{
    return s.size() == 5 && isDigit(s[0]) && isDigit(s[1]) && s[2] == u':' && isDigit(s[3]) && isDigit(s[4]);
}

std::optional<AndroidFile> parseRow(QStringView line)
{
    if (line.endsWith(u'\r'))
        line.chop(1);
    // Permissions, links, owner, group, size, date, time: runs of spaces between
    // them. The name is all that follows the one space after the time, spaces kept.
    QStringView column[7];
    qsizetype i = 0;
    const qsizetype n = line.size();
    for (QStringView& piece : column) {
        while (i < n && line[i] == u' ')
            ++i;
        const qsizetype begin = i;
        while (i < n && line[i] != u' ')
            ++i;
        if (i == begin)
            return std::nullopt;
        piece = line.mid(begin, i - begin);
    }
    if (i + 1 >= n)
        return std::nullopt;
    QStringView name = line.mid(i + 1);

    const QChar type = column[0][0];
    if ((type != u'd' && type != u'l' && type != u'-') || !isDate(column[5]) || !isTime(column[6]))
        return std::nullopt;
    if (type == u'l') {
        static const QString arrow = QStringLiteral(" -> ");
        const qsizetype at = name.indexOf(arrow);
        // With two arrows nobody can tell where the link's name ends.
        if (at >= 0 && name.indexOf(arrow, at + 1) >= 0)
            return std::nullopt;
        if (at >= 0)
            name = name.left(at);
    }
    QString unescaped = AdbText::unescapeName(name);
    if (!AdbText::isEntryName(unescaped))
        return std::nullopt;

    AndroidFile file;
    file.name = std::move(unescaped);
    file.isDir = type != u'-';
    file.size = AdbText::integer(column[4]).value_or(0);
    file.date = column[5].toString();
    file.date += u' ';
    file.date += column[6];
    return file;
}

// Moves every item of `from` into `to` without replacing anything there: a name
// already taken gets " 2", " 3", … before its extension. Returns the new paths. An
// item that cannot be moved stays where it is.
QStringList moveInto(const QString& from, const QString& to)
{
    QStringList moved;
    const int fromFd = ::open(PathBytes::encode(from).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int toFd = ::open(PathBytes::encode(to).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fromFd >= 0 && toFd >= 0) {
        QStringList names = FolderList::names(from);
        names.sort();
        for (const QString& name : names) {
            const QByteArray native = PathBytes::encode(name);
            struct stat st {};
            const bool isDir =
                fstatat(fromFd, native.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            for (int attempt = 1; attempt <= 10000; ++attempt) {
                const QString target = Trash::numberedName(name, isDir, attempt);
                const int err =
                    Trash::renameNoReplace(fromFd, native.constData(), toFd, PathBytes::encode(target).constData());
                if (err == 0)
                    moved.append(to + u'/' + target);
                if (err != EEXIST)
                    break;
            }
        }
    }
    if (fromFd >= 0)
        ::close(fromFd);
    if (toFd >= 0)
        ::close(toFd);
    return moved;
}

QString downloadsFolder()
{
    return Roots::userFolder(Roots::UserFolder::downloads);
}

} // namespace

QList<AndroidFile> AndroidManager::parseLS(const QString& listing)
{
    QList<AndroidFile> files;
    for (const QStringView line : QStringView(listing).split(u'\n', Qt::SkipEmptyParts)) {
        if (auto file = parseRow(line))
            files.append(std::move(*file));
    }
    sortFiles(files);
    return files;
}

void AndroidManager::sortFiles(QList<AndroidFile>& files)
{
    // The user's own collation, as a file manager sorts; the C locale has none, and
    // Qt then compares code points, which would put "img10" before "img2".
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    // A folder holds tens of thousands of pictures: each name is turned into its
    // sort key once, and the keys are compared.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(files.size()));
    for (const AndroidFile& f : files)
        keys.push_back(collator.sortKey(f.name));
    std::vector<qsizetype> order(size_t(files.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (files[a].isDir != files[b].isDir)
            return files[a].isDir;
        return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
    });
    QList<AndroidFile> sorted;
    sorted.reserve(files.size());
    for (qsizetype i : order)
        sorted.append(std::move(files[i]));
    files = std::move(sorted);
}

QString AndroidManager::joinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString AndroidManager::parentPath(const QString& path)
{
    QString p = path;
    while (p.endsWith(u'/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(u'/');
    return slash > 0 ? p.left(slash) : QStringLiteral("/");
}

const QList<AndroidManager::ShortcutCandidates>& AndroidManager::shortcutCandidates()
{
    static const QList<ShortcutCandidates> table = {
        {L("相机照片"), {QStringLiteral("/sdcard/DCIM/Camera")}},
        {L("截图"), {QStringLiteral("/sdcard/DCIM/Screenshots"), QStringLiteral("/sdcard/Pictures/Screenshots")}},
        {L("下载"), {QStringLiteral("/sdcard/Download")}},
        {L("微信文件"),
         {QStringLiteral("/sdcard/Android/data/com.tencent.mm/MicroMsg/Download"),
          QStringLiteral("/sdcard/Download/WeiXin"), QStringLiteral("/sdcard/Tencent/MicroMsg/Download")}},
        {L("QQ 文件"),
         {QStringLiteral("/sdcard/Android/data/com.tencent.mobileqq/Tencent/QQfile_recv"),
          QStringLiteral("/sdcard/Tencent/QQfile_recv")}},
        {L("录音"),
         {QStringLiteral("/sdcard/Recordings"), QStringLiteral("/sdcard/MIUI/sound_recorder"),
          QStringLiteral("/sdcard/Music/Recordings")}},
    };
    return table;
}

QString AndroidManager::shortcutProbe()
{
    QStringList quoted;
    for (const ShortcutCandidates& s : shortcutCandidates()) {
        for (const QString& folder : s.folders)
            quoted.append(Admin::shellQuote(folder));
    }
    return QStringLiteral("for d in ") + quoted.join(u' ') + QStringLiteral("; do [ -d \"$d\" ] && echo \"$d\"; done");
}

void AndroidManager::loadShortcuts()
{
    const std::optional<QString> phone = m_serial;
    adbRun({QStringLiteral("shell"), shortcutProbe()}, true, [this, phone](const Output& out) {
        if (m_serial != phone || !out.stopped.isEmpty())
            return;
        const QStringList found = AdbText::trimmedLines(out.text());
        const QSet<QString> existing(found.cbegin(), found.cend());
        QList<AndroidShortcut> shortcuts;
        for (const ShortcutCandidates& s : shortcutCandidates()) {
            const auto hit = std::find_if(s.folders.cbegin(), s.folders.cend(),
                                          [&](const QString& f) { return existing.contains(f); });
            if (hit != s.folders.cend())
                shortcuts.append({s.title, *hit});
        }
        setShortcuts(shortcuts);
    });
}

void AndroidManager::list(const QString& folder)
{
    // Without a tool no answer would ever end the listing.
    if (!m_adb)
        return;
    setListing(true);
    const quint64 listing = ++m_listings;
    // The trailing "/" lists the inside of a folder reached through a link (/sdcard).
    // "-b" prints each name as one word with its line breaks and other controls
    // escaped, so a name cannot forge a row of its own.
    const QString target = folder.endsWith(u'/') ? folder : folder + u'/';
    const QString command = QStringLiteral("ls -lab ") + Admin::shellQuote(target);
    adbJob(true, [this, folder, listing, command](const AdbCall& adb) -> MainStep {
        const Output out = adb.run({QStringLiteral("shell"), command});
        const bool failed = (out.status != 0 && out.data.isEmpty()) || !out.stopped.isEmpty();
        QList<AndroidFile> files;
        if (!failed) {
            // Names keep the phone's bytes, whatever their encoding (PathBytes).
            files = parseLS(PathBytes::decode(out.data));
            files.removeIf([](const AndroidFile& f) { return f.name.startsWith(u'.'); });
        }
        return [this, folder, listing, failed, out, files = std::move(files)] {
            // A folder chosen later is on its way; this answer is out of date.
            if (listing != m_listings)
                return;
            setListing(false);
            if (!out.stopped.isEmpty()) {
                setMessage(Message{false, L("打不开这个文件夹：{0}", out.stopped)});
                return;
            }
            if (failed) {
                const QString err = out.err();
                setMessage(Message{false,
                                   err.contains(QLatin1String("No such file"))
                                       ? L("手机上没有这个文件夹")
                                       : L("打不开这个文件夹：{0}", err.trimmed())});
                return;
            }
            setPath(folder);
            setFiles(files);
        };
    });
}

void AndroidManager::up()
{
    if (m_path == u"/sdcard" || m_path == u"/")
        return;
    list(parentPath(m_path));
}

void AndroidManager::pull(const QList<AndroidFile>& files)
{
    QStringList sources;
    qint64 bytes = 0;
    qsizetype refused = 0;
    for (const AndroidFile& f : files) {
        if (!AdbText::isEntryName(f.name))
            continue;
        // A line break or a terminal escape is no part of a file name here.
        if (OutsideText::hasControl(f.name)) {
            ++refused;
            continue;
        }
        sources.append(joinPath(m_path, f.name));
        if (!f.isDir)
            bytes += std::max<qint64>(f.size, 0);
    }
    if (!m_adb)
        return;
    if (sources.isEmpty()) {
        if (refused > 0)
            setMessage(Message{false, L("{0} 项的名字里有控制字符，不能下载到电脑", Count(refused))});
        return;
    }
    setBusy(L("正在下载 {0} 项到“下载”文件夹…", Count(sources.size())));
    adbJob(true, [this, sources, bytes, refused](const AdbCall& adb) -> MainStep {
        // adb writes over what it finds. It fills a private folder inside Downloads
        // (the same volume, so moving out is a rename), and each item then moves in
        // under a name nobody has taken.
        const QString downloads = downloadsFolder();
        QDir().mkpath(downloads);
        QTemporaryDir staging(downloads + QStringLiteral("/.quelda-pull-XXXXXX"));
        Output out;
        QStringList arrived;
        if (!staging.isValid()) {
            out.errData = staging.errorString().toUtf8();
        } else {
            Limits limits;
            limits.transfer = transfer(bytes, staging.path());
            out = adb.run(QStringList{QStringLiteral("pull")} + sources + QStringList{staging.path()}, limits);
            // What arrived before a failure is kept too.
            arrived = moveInto(staging.path(), downloads);
            // Anything that could not move stays in the folder rather than be lost.
            staging.setAutoRemove(false);
            QDir(downloads).rmdir(QFileInfo(staging.path()).fileName());
        }
        return [this, out, arrived, refused] {
            setBusy(std::nullopt);
            const QString skipped = refused > 0 ? L("（{0} 项的名字里有控制字符，没有下载）", refused) : QString();
            if (out.status != 0) {
                setMessage(Message{false, L("下载失败：{0}", lastLine(out)) + skipped});
                return;
            }
            setMessage(Message{refused == 0, L("已下载到“下载”文件夹") + skipped});
            if (m_services.reveal)
                m_services.reveal(arrived);
        };
    });
}

void AndroidManager::push(const QStringList& localPaths)
{
    if (localPaths.isEmpty() || !m_adb)
        return;
    setBusy(L("正在传 {0} 项到手机…", Count(localPaths.size())));
    QStringList arguments{QStringLiteral("push")};
    // Absolute paths: a name beginning with "-" must not read as an option.
    QStringList absolute;
    for (const QString& p : localPaths)
        absolute.append(QFileInfo(p).absoluteFilePath());
    arguments += absolute;
    arguments.append(m_path + u'/');
    adbJob(true, [this, arguments, absolute](const AdbCall& adb) -> MainStep {
        // The bytes to move set the time it may take; folders are added up here,
        // off the main thread.
        qint64 bytes = 0;
        for (const QString& p : absolute)
            bytes += localBytes(p);
        Limits limits;
        limits.transfer = transfer(bytes);
        const Output out = adb.run(arguments, limits);
        return [this, out] {
            setBusy(std::nullopt);
            setMessage(out.status != 0 ? Message{false, L("传输失败：{0}", lastLine(out))}
                                       : Message{true, L("已传到手机：{0}", m_path)});
            list(m_path);
        };
    });
}

bool AndroidManager::stillSelected(const std::optional<QString>& serial)
{
    if (serial == m_serial)
        return true;
    setMessage(Message{false, L("手机已经换了，没有做任何操作")});
    return false;
}

void AndroidManager::remove(const std::optional<QString>& serial, const QString& folder,
                            const QList<AndroidFile>& files)
{
    if (!m_adb || !stillSelected(serial))
        return;
    // A name that is empty, "." or ".." would make the path the folder itself, or
    // the one above it.
    QStringList paths;
    for (const AndroidFile& f : files) {
        if (AdbText::isEntryName(f.name))
            paths.append(Admin::shellQuote(joinPath(folder, f.name)));
    }
    const qsizetype count = paths.size();
    if (paths.isEmpty()) {
        // The phone's rm refuses to run without a name; nothing was deleted, which
        // is no success to report.
        setMessage(Message{false, L("没有删除任何文件：选中的项目已不在这个文件夹里")});
        list(m_path);
        return;
    }
    adbRun({QStringLiteral("shell"), QStringLiteral("rm -rf ") + paths.join(u' ')}, true,
           [this, count](const Output& out) {
               setMessage(out.status != 0 ? Message{false, L("删除失败：{0}", lastLine(out))}
                                          : Message{true, L("已从手机删除 {0} 项", Count(count))});
               list(m_path);
           });
}
