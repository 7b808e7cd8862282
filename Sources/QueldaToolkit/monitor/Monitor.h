#pragma once

#include "MenuPanelPlaces.h"

class DiskAnalyzer;
class MonitorShell;

// Registers the live system monitor: its start at launch, the home dashboard's
// processor, memory and disk figures, the settings sections of the smart alerts
// and of the camera and microphone watch, the processes page, and the disk page
// over the application's one analyser.
void registerMonitor(DiskAnalyzer& disk);

// Registers what shows the monitor: the monitor and hardware pages and the menu-bar
// panel (with the places other subsystems fill), and gives the floating window its
// way into the main window. Panel and floating window reach the main window
// through the shell.
void registerMonitorSurfaces(MonitorShell& shell, const MenuPanelPlaces& places);
