#pragma once

#include <linux/input.h>

#include <cstddef>

// High-resolution wheel motion as the kernel reports it: 120 units per notch, sent as
// REL_WHEEL_HI_RES / REL_HWHEEL_HI_RES together with whole notches on REL_WHEEL /
// REL_HWHEEL for readers that only know notches.
namespace WheelUnits {

constexpr int perNotch = 120;

// Fills `out` (room for 4) with the events of one frame of wheel motion, carrying
// the part of a notch not yet sent in `carry` (vertical, horizontal); returns how
// many events it wrote. Values beyond the range of an event are clamped.
std::size_t frame(long long vertical, long long horizontal, int carry[2], input_event* out);

} // namespace WheelUnits
