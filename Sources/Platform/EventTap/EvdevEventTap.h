#pragma once

#include "EventTap.h"

// The session tap on Linux. Mice have no common event stream that one program may
// filter, so the tap takes the mice it is given (setSources) one by one: it grabs
// each mouse's event node (EVIOCGRAB), so that the desktop no longer reads it, hands
// the wheel and the buttons other than left and right to the callback, and sends
// everything that passes, rewritten or not, through a copy of the mouse made with
// /dev/uinput (same name and numbers, so the desktop's settings for that mouse still
// apply). A mouse whose button is held when it is given waits until the buttons are
// up, so no press is lost between the two devices. Creating a tap needs a writable
// /dev/uinput, this desktop's counterpart of the right to tap.
class EvdevEventTapBackend final : public EventTapBackend {
public:
    std::shared_ptr<EventTapPort> create(std::uint64_t mask, TapCallbacks callbacks) override;
};
