#pragma once

// Registers devices and power: the device manager's, the Logitech manager's and the
// peripheral batteries' start at launch, the device manager giving every input
// device the system's settings back at quit, the battery monitor's start, the
// devices and battery pages, and the home dashboard's battery figure.
void registerDevices();
