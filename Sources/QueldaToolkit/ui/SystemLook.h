#pragma once

class QPalette;

// The application's windows follow the system's light or dark appearance.
namespace SystemLook {

// Gives the application the palette of the current appearance, and again after
// every change of it. Called once, after the application object exists.
void follow();

// The palette of the dark appearance.
QPalette darkPalette();

} // namespace SystemLook
