#pragma once

// The two rights over the user's input that the desktop the program was written for
// grants per application. Here both are file permissions of the input devices, so
// the answers are what this process may really do.
namespace InputTrust {

// Accessibility: the program may watch and make input for the session. The event
// tap needs a writable /dev/uinput to send what it passes on and what it makes.
bool accessibility();

// Input Monitoring: the program may read the input devices. Withheld when an input
// event node exists that this process cannot read; with no nodes nothing is withheld.
bool inputMonitoring();

} // namespace InputTrust
