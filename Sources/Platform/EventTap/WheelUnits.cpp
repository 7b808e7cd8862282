/*
 * Turns one frame of two-axis wheel motion into kernel input events: each nonzero axis yields a
 * high-resolution event, followed by a whole-notch event once its carry reaches a full notch.
 */
#include "WheelUnits.h"

#include <algorithm>
#include <climits>

namespace WheelUnits {

std::size_t frame(long long vertical, long long horizontal, int carry[2], input_event* out)
{
    std::size_t n = 0;
    const long long values[2] = {vertical, horizontal};
    const unsigned short hiRes[2] = {REL_WHEEL_HI_RES, REL_HWHEEL_HI_RES};
    const unsigned short notch[2] = {REL_WHEEL, REL_HWHEEL};
    for (int axis = 0; axis < 2; ++axis) {
        if (values[axis] == 0)
            continue;
        // Far beyond any wheel, but keeps the sums below in range.
        const int units = int(std::clamp<long long>(values[axis], -(INT_MAX / 2), INT_MAX / 2));
        out[n] = input_event{};
        out[n].type = EV_REL;
        out[n].code = hiRes[axis];
        out[n].value = units;
        ++n;
        carry[axis] = std::clamp(carry[axis], -perNotch, perNotch) + units;
        // Division truncates toward zero, so both directions behave alike: a carry of 100 plus 50
        // units sends 1 notch and keeps 30, while a sum of -150 sends -1 and keeps -30.
        const int notches = carry[axis] / perNotch;
        if (notches) {
            carry[axis] -= notches * perNotch;
            out[n] = input_event{};
            out[n].type = EV_REL;
            out[n].code = notch[axis];
            out[n].value = notches;
            ++n;
        }
    }
    return n;
}

} // namespace WheelUnits
