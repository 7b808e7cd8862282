#pragma once

// Registers the cleaning pages with the main window's router.
namespace CleaningPages {
void registerPages();
}
