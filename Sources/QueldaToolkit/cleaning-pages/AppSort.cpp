#include "AppSort.h"

#include <QCollator>
#include <QLocale>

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
        // The file manager's order: case-insensitive, digits by their numeric value.
        // The plain "C" locale compares code points and ignores numeric runs; such a
        // process sorts names as an English-speaking user would.
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator collator(locale);
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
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
