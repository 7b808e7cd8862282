#pragma once

#include "CapsLockAction.h"

// The settings of one keyboard. A keyboard without a stored profile behaves as one
// whose profile is disabled.
struct KeyboardProfile {
    bool enabled = false;
    bool swapCommandOption = false;
    CapsLockAction capsLock = CapsLockAction::none;

    bool operator==(const KeyboardProfile&) const = default;
};
