#pragma once

#include <QIcon>

// The application's own icon (a gauge on a blue tile), in the sizes rendered from
// Resources/icons at build time up to 256 pixels; an installation puts every
// rendered size in the hicolor theme under the name "com.quelda.toolkit".
namespace AppIcon {

QIcon icon();

} // namespace AppIcon
