#pragma once

#include "HomeFigures.h"
#include "Page.h"
#include "Style.h"

#include <QList>
#include <QString>

#include <optional>

// One status card of the dashboard, ready to draw.
struct HomeCard {
    QString icon;
    Style::Tint tint;
    QString title;
    QString value;
    QString detail;
    std::optional<double> progress;
    Page target;
};

namespace HomeCards {

// The four cards in order: free disk, safe-to-clean junk, memory, and the battery
// (or the processor on a machine without one).
QList<HomeCard> build(const HomeFigures& figures, std::optional<qint64> safeJunk);

// Whole percentages, cut toward zero.
int memoryPercent(quint64 used, quint64 total);
int healthPercent(int maxCapacity, int designCapacity);

} // namespace HomeCards
