#include "PointerSpeed.h"

#include <algorithm>
#include <cmath>

namespace PointerSpeed {

namespace {
constexpr double neutralScaling = 0.6875;
constexpr double fastestScaling = 6;
} // namespace

Setting fromScaling(double scaling)
{
    if (!std::isfinite(scaling) || scaling < 0)
        return {0, true};
    const double speed = scaling <= neutralScaling ? scaling / neutralScaling - 1
                                                   : (scaling - neutralScaling) / (fastestScaling - neutralScaling);
    return {float(std::clamp(speed, -1.0, 1.0)), false};
}

double toScaling(double speed, bool flat)
{
    if (flat)
        return -1;
    const double s = std::isfinite(speed) ? std::clamp(speed, -1.0, 1.0) : 0.0;
    return s <= 0 ? (s + 1) * neutralScaling : neutralScaling + s * (fastestScaling - neutralScaling);
}

} // namespace PointerSpeed
