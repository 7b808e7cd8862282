#include "SpotlightStore.h"

#include "Plist.h"
#include "Roots.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace SpotlightStore {

namespace {

std::optional<QDateTime> recorded(const QString& path)
{
    const auto store = Plist::readDictionary(storePath());
    if (!store)
        return std::nullopt;
    const QVariant value = store->value(Roots::logical(path));
    if (value.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return value.toDateTime().toUTC();
}

qint64 milliseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The main executable's last access, named by the bundle's Info.plist; a name that
// would lead out of Contents/MacOS and an executable that is a link count as none.
std::optional<QDateTime> executableAccess(const QString& bundle)
{
    const auto info = Plist::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
    if (!info)
        return std::nullopt;
    const QVariant name = info->value(QStringLiteral("CFBundleExecutable"));
    if (name.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString file = name.toString();
    if (file.isEmpty() || file == u'.' || file == QLatin1String("..") || file.contains(u'/') || file.contains(QChar(0)))
        return std::nullopt;
    struct stat st {};
    const QByteArray path = (bundle + QStringLiteral("/Contents/MacOS/") + file).toLocal8Bit();
    if (fstatat(AT_FDCWD, path.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const qint64 access = milliseconds(st.st_atim);
    if (access <= milliseconds(st.st_mtim))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(access, Qt::UTC);
}

} // namespace

QString storePath()
{
    return Roots::system(QStringLiteral("/var/db/Spotlight/LastUsedDates.plist"));
}

std::optional<QDateTime> lastUsed(const QString& path)
{
    if (auto date = recorded(path))
        return date;
    return executableAccess(path);
}

} // namespace SpotlightStore
