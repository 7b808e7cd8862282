#include "BundleIcon.h"

#include "FolderList.h"
#include "Plist.h"

#include <QFileInfo>
#include <QImageReader>
#include <QVariantMap>

#include <algorithm>

namespace BundleIcon {

namespace {

// An Info.plist is a few kilobytes, an icon file a few megabytes; far larger
// files are not what they claim to be.
constexpr qint64 maxInfoBytes = 1024 * 1024;
constexpr qint64 maxIconBytes = 16 * 1024 * 1024;

// The reader learns an image's size only by decoding it, so the walk stops at an
// exact fit and never passes 32 images.
QImage pick(const QString& file, int side)
{
    const QFileInfo fi(file);
    if (!fi.isFile() || fi.size() > maxIconBytes)
        return {};
    QImageReader reader(file, "icns");
    QImage best;
    const int count = std::clamp(reader.imageCount(), 1, 32);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        QImage image = reader.read();
        if (image.isNull() || image.width() > 1024 || image.height() > 1024)
            continue;
        const int w = image.width(), have = best.width();
        if (best.isNull() || (have < side ? w > have : w >= side && w < have))
            best = std::move(image);
        if (have == side || best.width() == side)
            break;
    }
    return best;
}

} // namespace

QImage image(const QString& bundle, int side)
{
    const auto info = Plist::readFile(bundle + QStringLiteral("/Contents/Info.plist"), maxInfoBytes);
    if (!info || info->typeId() != QMetaType::QVariantMap)
        return {};
    const QVariant declared = info->toMap().value(QStringLiteral("CFBundleIconFile"));
    if (declared.typeId() != QMetaType::QString || !FolderList::isSafeName(declared.toString()))
        return {};
    QString name = declared.toString();
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".icns");
    return pick(bundle + QStringLiteral("/Contents/Resources/") + name, side);
}

} // namespace BundleIcon
