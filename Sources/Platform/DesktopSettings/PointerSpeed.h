#pragma once

// The pointer scaling of a mouse profile (the system's slider: 0 slowest, 0.6875 the
// default, up to 6 here; -1 acceleration off) against the pointer setting of
// libinput and of the desktops over it: a speed from -1 to 1 and an adaptive or a
// flat profile.
//   - scaling -1: the flat profile (the speed stays as it is);
//   - scaling s from 0 to 0.6875: adaptive, speed s / 0.6875 - 1, so 0 is the
//     slowest (-1) and the default the neutral 0;
//   - scaling s above 0.6875: adaptive, speed (s - 0.6875) / (6 - 0.6875), so the
//     fastest scaling a profile offers (6) is the fastest speed (1).
// toScaling is the inverse, so a scaling read from the desktop maps back onto the
// desktop's own setting and writes nothing.
namespace PointerSpeed {

struct Setting {
    float speed = 0;
    bool flat = false;
};

Setting fromScaling(double scaling);
double toScaling(double speed, bool flat);

} // namespace PointerSpeed
