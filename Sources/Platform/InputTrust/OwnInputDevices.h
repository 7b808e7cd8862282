#pragma once

// The physical-location text of every input device this program makes (the event
// tap's re-injecting copies of mice and its poster of synthesized keys and scrolls).
// Devices carrying it are never listed, read or tapped, so the program never sees
// its own output as the user's input.
namespace OwnInputDevices {
inline constexpr char phys[] = "quelda-toolkit/virtual";
} // namespace OwnInputDevices
