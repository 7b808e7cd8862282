/*
 * Picks a display name; a path ending in editor.real.bin gives editor.real, cut at the last dot.
 */
#include "AppUsage.h"

#include "Localization.h"

#include <QFileInfo>

QString AppUsage::name() const
{
    if (!app.name.isEmpty())
        return app.name;
    if (!app.bundlePath.isEmpty())
        return QFileInfo(app.bundlePath).completeBaseName();
    return L("未知应用");
}
