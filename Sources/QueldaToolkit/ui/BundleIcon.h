#pragma once

#include <QImage>
#include <QString>

// The icon an application bundle declares: the .icns file named by CFBundleIconFile
// in Contents/Resources. Everything it reads comes from the bundle, so sizes and
// counts are bounded and the name may not leave the Resources folder.
namespace BundleIcon {

// The bundle's image nearest to `side` from above (the smallest of at least `side`
// pixels, else the largest there is); a null image when the bundle declares no
// icon or it cannot be read.
QImage image(const QString& bundle, int side);

} // namespace BundleIcon
