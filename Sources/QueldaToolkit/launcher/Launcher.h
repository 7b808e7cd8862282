#pragma once

#include <functional>

// Registers the launcher: its page, its start-up step (hot key, outside toggle, preload) and
// the window that answers them. showApps brings the main window forward on the
// applications page, where the launcher's "卸载…" leads.
void registerLauncher(std::function<void()> showApps);
