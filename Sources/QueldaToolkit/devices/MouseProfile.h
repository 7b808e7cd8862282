#pragma once

#include "ButtonAction.h"

// The settings of one mouse. The defaults here are those of a mouse without a
// stored profile, except `speed`, which the device manager takes from the system's
// pointer scaling.
struct MouseProfile {
    bool enabled = false;
    double speed = 1;
    bool acceleration = true;
    bool reverseScroll = false;
    bool smoothScroll = false;
    double scrollSpeed = 1;
    ButtonAction middle = ButtonAction::none;
    ButtonAction back = ButtonAction::back;
    ButtonAction forward = ButtonAction::forward;

    // True when the profile changes something only the event tap can do: the wheel
    // or a button. Speed and acceleration are applied without the tap.
    bool needsTap() const
    {
        return reverseScroll || smoothScroll || scrollSpeed != 1 || middle != ButtonAction::none
            || back != ButtonAction::none || forward != ButtonAction::none;
    }

    bool operator==(const MouseProfile&) const = default;
};
