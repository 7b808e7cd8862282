#pragma once

class AppState;

// Registers every subsystem of the application (pages, start-up steps, home
// figures, settings and menu-bar sections) and wires the subsystems that watch one
// another. Called once, before the main window is built.
void registerSubsystems(AppState& state);
