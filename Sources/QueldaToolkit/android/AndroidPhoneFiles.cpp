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

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    AndroidListing::Reader reader;
    reader.take(PathBytes::encode(listing));
    return reader.finish().toList();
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
        // The answer is read as it arrives into one compact record a row, and sorted
        // here: the main thread only takes the finished listing. Names keep the
        // phone's bytes, whatever their encoding (PathBytes).
        AndroidListing::Reader reader(true);
        Limits limits;
        limits.onOut = [&reader](QByteArrayView piece) { reader.take(piece); };
        const Output out = adb.run({QStringLiteral("shell"), command}, limits);
        const bool failed = (out.status != 0 && reader.bytes() == 0) || !out.stopped.isEmpty();
        AndroidListing files;
        if (!failed)
            files = reader.finish();
        return [this, folder, listing, failed, stopped = out.stopped, err = out.errData, files = std::move(files)] {
            // A folder chosen later is on its way; this answer is out of date.
            if (listing != m_listings)
                return;
            setListing(false);
            if (!stopped.isEmpty()) {
                setMessage(Message{false, L("打不开这个文件夹：{0}", stopped)});
                return;
            }
            if (failed) {
                const QString text = QString::fromUtf8(err);
                setMessage(Message{false,
                                   text.contains(QLatin1String("No such file"))
                                       ? L("手机上没有这个文件夹")
                                       : L("打不开这个文件夹：{0}", text.trimmed())});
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
