#include "FileIcon.h"

#include "FileInfo.h"
#include "Symbols.h"

#include <QHash>
#include <QMimeDatabase>

namespace FileIcon {

QIcon of(const QString& path)
{
    static QHash<QString, QIcon> byType;
    static const QMimeDatabase db;
    // Read by the path's own bytes: a Qt file class would encode a name that is not
    // UTF-8 the lossy way, find nothing there, and show a folder as a file.
    const FileInfo info = FileInfo::read(path);
    QString name;
    QString generic;
    if (info.isSymlink) {
        // A link is never followed by the pages' walks; it shows as what it is.
        name = QStringLiteral("inode-symlink");
        generic = QStringLiteral("emblem-symbolic-link");
    } else if (info.isPackage(path)) {
        // A bundle shows as the one thing it is, not as a folder.
        name = QStringLiteral("application-x-executable");
        generic = QStringLiteral("package-x-generic");
    } else if (info.isDir) {
        name = QStringLiteral("folder");
        generic = QStringLiteral("inode-directory");
    } else {
        const QMimeType mime = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
        name = mime.iconName();
        generic = mime.genericIconName();
    }
    const auto found = byType.constFind(name);
    if (found != byType.constEnd())
        return *found;
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull())
        icon = QIcon::fromTheme(generic);
    if (icon.isNull())
        icon = QIcon::fromTheme(info.isDir ? QStringLiteral("folder") : QStringLiteral("text-x-generic"));
    // A theme with none of these (hicolor alone) still shows a folder or a file.
    if (icon.isNull())
        icon = Symbols::icon(info.isDir ? QStringLiteral("folder") : QStringLiteral("doc"));
    byType.insert(name, icon);
    return icon;
}

} // namespace FileIcon
