// Pictures of the photo library as wallpaper: the original is written to the
// wallpaper folder as delivered and set to the target.
#include "WallpaperManager.h"

#include "MainThread.h"
#include "PhotoLibrary.h"
#include "Pools.h"

#include <QMimeDatabase>
#include <QPointer>
#include <QThreadPool>
#include <QUuid>

QString WallpaperManager::photoFileName(const QString& localIdentifier, const QString& contentType)
{
    QString id = localIdentifier.section(u'/', 0, 0);
    // The identifier comes from the library's index: only a plain name may become
    // part of a file name.
    if (id.isEmpty() || id.startsWith(u'.') || id.contains(u'\\')
        || std::any_of(id.cbegin(), id.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString ext;
    if (!contentType.isEmpty())
        ext = QMimeDatabase().mimeTypeForName(contentType).preferredSuffix();
    return QStringLiteral("Photos-") + id + u'.' + (ext.isEmpty() ? QStringLiteral("jpg") : ext);
}

void WallpaperManager::setPhoto(const PhotoLibrary::Asset& asset, WallpaperTarget target)
{
    setBusy(true);
    const int action = beginAction();
    QPointer<WallpaperManager> self(this);
    Pools::tasks().start([self, action, asset, target] {
        const std::optional<PhotoLibrary::ImageData> data = PhotoLibrary::requestImageData(asset);
        const QString name = photoFileName(asset.localIdentifier, data ? data->contentType : QString());
        const std::optional<QByteArray> bytes = data ? std::optional(data->bytes) : std::nullopt;
        MainThread::post(
            self, [action, bytes, name, target](WallpaperManager* m) { m->deliveredFor(action, bytes, name, target); });
    });
}
