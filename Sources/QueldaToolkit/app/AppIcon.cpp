#include "AppIcon.h"

#include <QDir>

namespace AppIcon {

QIcon icon()
{
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& size : sizes.entryList(QDir::Dirs))
        icon.addFile(sizes.filePath(size) + QStringLiteral("/com.quelda.toolkit.png"));
    return icon;
}

} // namespace AppIcon
