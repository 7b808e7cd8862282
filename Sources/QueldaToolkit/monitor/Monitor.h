#pragma once

// Registers the live system monitor: its start at launch, the home dashboard's
// processor, memory and disk figures, and the settings sections of the smart alerts
// and of the camera and microphone watch.
void registerMonitor();
