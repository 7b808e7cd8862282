#include "AppSort.h"

#include "NameOrder.h"

#include <QCollator>

#include <algorithm>
#include <limits>

namespace AppSort {

QList<CleanItem> sorted(QList<CleanItem> items, int order)
{
    switch (order) {
    case leastRecentlyUsed: {
        // Applications never used (no date) come first.
        const auto key = [](const CleanItem& item) {
            return item.date ? item.date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        };
        std::stable_sort(items.begin(), items.end(),
                         [&](const CleanItem& a, const CleanItem& b) { return key(a) < key(b); });
        break;
    }
    case byName: {
        const QCollator collator = NameOrder::collator();
        std::stable_sort(items.begin(), items.end(), [&](const CleanItem& a, const CleanItem& b) {
            return collator.compare(a.title, b.title) < 0;
        });
        break;
    }
    default:
        std::stable_sort(items.begin(), items.end(),
                         [](const CleanItem& a, const CleanItem& b) { return a.size > b.size; });
        break;
    }
    return items;
}

} // namespace AppSort
