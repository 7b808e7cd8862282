#include "ScreenshotScanner.h"

#include "DateText.h"
#include "FS.h"
#include "FileInfo.h"
#include "FolderList.h"
#include "Localization.h"
#include "PreferenceDomain.h"
#include "Roots.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace ScreenshotScanner {

namespace {

using Reporter = std::function<void(const QString&)>;

const QSet<QString>& mediaExtensions()
{
    static const QSet<QString> ext = {
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("heic"),
        QStringLiteral("heif"), QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("gif"),
        QStringLiteral("bmp"),  QStringLiteral("webp"), QStringLiteral("mov"),  QStringLiteral("mp4"),
        QStringLiteral("m4v"),  QStringLiteral("webm"), QStringLiteral("mkv"),
    };
    return ext;
}

// A file found only by its name is chosen for the user only when it is plainly a
// picture or a recording; a package or another kind of file named like a capture
// may be something the user keeps.
bool isMediaFile(const QString& path)
{
    const FileInfo info = FileInfo::read(path);
    return info.ok && info.isFile && mediaExtensions().contains(FolderList::extension(path).toLower());
}

// The index was asked about the home folder only. A line that is not a plain path
// inside it is no answer to that question, and is never offered for the Trash.
bool isInsideHome(const QString& path, const QString& home)
{
    return path.startsWith(home + u'/') && QDir::cleanPath(path) == path;
}

// When the picture was taken. A copy made on Linux (a restored backup, a file
// brought over from another machine) is born at the copy but keeps its
// modification date, so the earlier of the two is the nearer truth.
std::optional<QDateTime> defaultFileDate(const QString& path)
{
    const FileInfo info = FileInfo::read(path);
    if (!info.ok)
        return std::nullopt;
    if (info.birth && info.modified)
        return std::min(*info.birth, *info.modified);
    return info.birth ? info.birth : info.modified;
}

} // namespace

const QStringList& namePrefixes()
{
    // "截图" is the name a Chinese Linux desktop gives its screenshots.
    static const QStringList prefixes = {
        QStringLiteral("Screenshot"), QStringLiteral("Screen Shot"), QStringLiteral("Screen Recording"),
        QStringLiteral("截屏"),       QStringLiteral("屏幕快照"),    QStringLiteral("屏幕录制"),
        QStringLiteral("录屏"),       QStringLiteral("CleanShot"),   QStringLiteral("截图"),
    };
    return prefixes;
}

QList<CleanItem> scan(int olderThanDays, const Reporter& report)
{
    return scan(olderThanDays, report, Environment{});
}

QList<CleanItem> scan(int olderThanDays, const Reporter& report, const Environment& env)
{
    const auto say = [&report](const QString& text) {
        if (report)
            report(text);
    };
    const QString home = FS::home();

    // Paths in the order first found, so equal dates keep a stable order.
    QStringList paths;
    QSet<QString> known;
    QSet<QString> fromIndex;
    const auto add = [&](const QString& path) {
        if (!known.contains(path)) {
            known.insert(path);
            paths.append(path);
        }
    };

    say(L("正在通过 Spotlight 查找截图…"));
    const QStringList indexed =
        FS::run(QStringLiteral("/usr/bin/mdfind"),
                {QStringLiteral("-onlyin"), home, QStringLiteral("kMDItemIsScreenCapture == 1")})
            .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& path : indexed) {
        if (!isInsideHome(path, home))
            continue;
        add(path);
        fromIndex.insert(path);
    }

    using Roots::UserFolder;
    const QString pictures = Roots::userFolder(UserFolder::pictures);
    // The desktop's screenshot tool saves into a folder of Pictures named in the
    // language of the session it ran in.
    QStringList folders = {Roots::userFolder(UserFolder::desktop),    Roots::userFolder(UserFolder::downloads),
                           Roots::userFolder(UserFolder::documents),  pictures,
                           pictures + QStringLiteral("/Screenshots"), pictures + QStringLiteral("/截图")};
    if (auto location =
            PreferenceDomain::named(QStringLiteral("com.apple.screencapture")).string(QStringLiteral("location"))) {
        QString folder = *location;
        if (folder.startsWith(u'~'))
            folder = home + folder.mid(1);
        folders.append(folder);
    }

    for (const QString& folder : folders) {
        say(L("扫描 {0}", FS::tilde(folder)));
        for (const QString& name : FolderList::names(folder, false)) {
            for (const QString& prefix : namePrefixes()) {
                if (!name.startsWith(prefix))
                    continue;
                const QString path = folder + u'/' + name;
                if (!FS::isPlainDir(path))
                    add(path);
                break;
            }
        }
    }

    const QDateTime now = env.now();
    const QDateTime cutoff = now.addSecs(-qint64(olderThanDays) * 86400);
    const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    const QString monthFormat = L("yyyy 年 M 月");

    QList<CleanItem> items;
    for (const QString& path : paths) {
        if (path.contains(QLatin1String("/Library/")) || path.contains(QLatin1String(".photoslibrary")))
            continue;
        if (!FileInfo::read(path, true).ok)
            continue;
        const QDateTime date = (env.fileDate ? env.fileDate(path) : defaultFileDate(path)).value_or(distantPast);
        if (olderThanDays > 0 && date > cutoff)
            continue;
        CleanItem item;
        item.url = path;
        item.title = FolderList::fileName(path);
        item.size = FS::size(path);
        item.date = date;
        item.group = DateText::format(date.toLocalTime(), monthFormat);
        item.preselected = fromIndex.contains(path) || isMediaFile(path);
        item.risk = Risk::safe;
        items.append(item);
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const CleanItem& a, const CleanItem& b) { return *a.date > *b.date; });
    return items;
}

} // namespace ScreenshotScanner
