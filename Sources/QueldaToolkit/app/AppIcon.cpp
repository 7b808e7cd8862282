#include "AppIcon.h"

#include <QDir>

namespace AppIcon {

QIcon icon()
{
    // Every size added is decoded when the icon is first handed to the window
    // system, and handed over with every window: the sizes above what is ever drawn
    // (the About box's 96 points on a screen of twice the density) would only cost
    // start-up time. One icon serves every caller, so each size is decoded once;
    // it is never destroyed, as its pixmaps may not outlive the application object.
    static const QIcon* const icon = new QIcon([] {
        constexpr int largestDrawn = 256;
        QIcon made;
        const QDir sizes(QStringLiteral(":/icons"));
        for (const QString& size : sizes.entryList(QDir::Dirs)) {
            if (size.section(u'x', 0, 0).toInt() <= largestDrawn)
                made.addFile(sizes.filePath(size) + QStringLiteral("/com.quelda.toolkit.png"));
        }
        return made;
    }());
    return *icon;
}

} // namespace AppIcon
