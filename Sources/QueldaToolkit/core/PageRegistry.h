#pragma once

#include "Page.h"

#include <functional>

class QWidget;

// How the main window finds the view of each page. Every subsystem registers a
// factory for its pages when the application registers it (before the main window
// is built); a page without one shows a placeholder with its title. A factory
// captures the models its view works on, so page libraries never see the shared
// application state. The router calls the factory each time the page is shown, so
// view-local state starts afresh, while the models survive page switches.
namespace PageRegistry {

using Factory = std::function<QWidget*()>;

// Replaces any factory registered earlier for the page.
void add(Page page, Factory factory);
void remove(Page page);
bool has(Page page);
// Forgets every factory (tests).
void clear();
// A new view for the page, or nullptr when none is registered.
QWidget* make(Page page);

} // namespace PageRegistry
