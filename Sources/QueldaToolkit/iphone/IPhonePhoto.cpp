/*
 * Builds a photo entry from a camera item, and works out its date and whether it is a video from
 * the stored item on each call.
 */
#include "IPhonePhoto.h"

IPhonePhoto IPhonePhoto::from(const CameraItem& item)
{
    return {item.name.value_or(QString()) + u'|' + QString::number(item.size) + u'|' + item.key, item};
}

QDateTime IPhonePhoto::date() const
{
    if (file.fileCreationDate)
        return *file.fileCreationDate;
    if (file.creationDate)
        return *file.creationDate;
    // The platform's distant past: year 1 in UTC.
    static const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return distantPast;
}

bool IPhonePhoto::isVideo() const
{
    if (file.uti.value_or(QString()).contains(QLatin1String("movie")))
        return true;
    const QString n = name();
    const qsizetype dot = n.lastIndexOf(u'.');
    // "IMG_1.MOV" gives "mov". A dot followed by a slash belongs to a folder, so "a.b/c" has no
    // extension.
    const QString extension = dot >= 0 && !n.mid(dot + 1).contains(u'/') ? n.mid(dot + 1).toLower() : QString();
    return extension == u"mov" || extension == u"mp4";
}
