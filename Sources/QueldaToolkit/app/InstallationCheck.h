#pragma once

// `QueldaToolkit --check-installation`, for whoever installs or packages the
// program: where it finds the programs that run as root, whether the charge helper
// there is the one this build made, and whether an administrator step may use the
// command emulations there. Runs without a display and prints one line for each.
namespace InstallationCheck {

inline constexpr const char* argument = "--check-installation";

// The exit status: 0 when everything is in place, 1 when something is missing or
// not this build's, 2 when all is there but someone other than root could change it
// (administrator steps refuse to run then).
int run();

} // namespace InstallationCheck
