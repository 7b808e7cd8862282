#pragma once

// Registers devices and power: the Logitech manager's and the battery monitor's
// start at launch, and the home dashboard's battery figure.
void registerDevices();
