#pragma once

#include <functional>
#include <vector>

class QWidget;

// Views that subsystems add to the menu-bar item, shown below its entry for the
// main window in the order they were added. Each factory builds a fresh view each
// time the menu is built. Main thread only.
namespace MenuBarSections {

using Factory = std::function<QWidget*()>;

void add(Factory section);
const std::vector<Factory>& all();
// Forgets every section (tests).
void clear();

} // namespace MenuBarSections
