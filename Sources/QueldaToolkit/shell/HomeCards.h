#pragma once

#include "Page.h"
#include "Style.h"

#include <QList>
#include <QString>

#include <optional>

// The live figures the home dashboard shows, gathered from the system and battery
// monitors (or from a test).
struct HomeFigures {
    double cpu = 0;            // 0…1
    quint64 memoryUsed = 0;
    quint64 memoryTotal = 0;
    int pressure = 1;          // 1 normal, 2 warning, 4 critical
    qint64 diskFree = 0;
    qint64 diskTotal = 1;
    double diskUsedPercent = 0; // a fraction despite the name
    struct Battery {
        int percent = 0;
        bool charging = false;
        int designCapacity = 0;
        int maxCapacity = 0;
    };
    std::optional<Battery> battery;
};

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
