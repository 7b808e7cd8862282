#pragma once

// Registers the settings page and, last at launch, the shared updater.
void registerSettings();
