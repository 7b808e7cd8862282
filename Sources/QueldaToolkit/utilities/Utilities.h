#pragma once

// Registers the pages of the desktop utilities, clipboard and archive, and hands
// the archive queue the file manager that shows its results.
void registerUtilities();
