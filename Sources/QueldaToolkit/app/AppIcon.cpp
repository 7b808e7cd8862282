#include "AppIcon.h"

#include <QDir>

namespace AppIcon {

QIcon icon()
{
    // Every size added is decoded at once, at each start, and handed to the window
    // system with every window: the sizes above what is ever drawn (the About box's
    // 96 points on a screen of twice the density) would only cost start-up time.
    constexpr int largestDrawn = 256;
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& size : sizes.entryList(QDir::Dirs)) {
        if (size.section(u'x', 0, 0).toInt() <= largestDrawn)
            icon.addFile(sizes.filePath(size) + QStringLiteral("/com.quelda.toolkit.png"));
    }
    return icon;
}

} // namespace AppIcon
