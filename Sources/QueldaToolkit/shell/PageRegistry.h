#pragma once

#include "Page.h"

#include <functional>

class AppState;
class QWidget;

// How the main window finds the view of each page. Every page library registers a
// factory for its pages at start-up (before the main window is built); a page
// without one shows a placeholder with its title. The router calls the factory each
// time the page is shown, so view-local state starts afresh, while models handed
// over from the shared state survive page switches.
namespace PageRegistry {

using Factory = std::function<QWidget*(AppState& state)>;

// Replaces any factory registered earlier for the page.
void add(Page page, Factory factory);
void remove(Page page);
bool has(Page page);
// A new view for the page, or nullptr when none is registered.
QWidget* make(Page page, AppState& state);

} // namespace PageRegistry
