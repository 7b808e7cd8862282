#pragma once

#include "CleanItem.h"

#include <QList>

// The orders the user can pick for the installed applications.
namespace AppSort {

enum Order { bySize = 0, byName = 1, leastRecentlyUsed = 2 };

// The items in the order of the choice (by size for an unknown one); equal items
// keep their order.
QList<CleanItem> sorted(QList<CleanItem> items, int order);

} // namespace AppSort
