#pragma once

// Registers devices and power: the device manager's and the Logitech manager's
// start at launch, the device manager giving every input device the system's
// settings back at quit, the battery monitor's start, and the home dashboard's
// battery figure.
void registerDevices();
