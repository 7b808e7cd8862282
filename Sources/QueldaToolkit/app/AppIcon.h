#pragma once

#include <QIcon>

// The application's own icon (a gauge on a blue tile), in every size rendered from
// Resources/icons at build time; an installation puts the same sizes in the hicolor
// theme under the name "com.quelda.toolkit".
namespace AppIcon {

QIcon icon();

} // namespace AppIcon
