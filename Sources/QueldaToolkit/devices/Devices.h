#pragma once

// Registers devices and power: the battery monitor's start at launch and the home
// dashboard's battery figure.
void registerDevices();
