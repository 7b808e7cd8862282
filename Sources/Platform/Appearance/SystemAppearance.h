#pragma once

// The system-wide light or dark appearance. It is the global preference domain's
// "AppleInterfaceStyle": "Dark" for the dark appearance, absent for the light one,
// so whatever changes that key (the appearance scripting, `defaults`) changes the
// appearance every reader sees. Any thread.
namespace SystemAppearance {

constexpr auto styleKey = "AppleInterfaceStyle";

bool dark();
void setDark(bool dark);

} // namespace SystemAppearance
