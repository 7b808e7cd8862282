#pragma once

#include "SystemMonitor.h"

class QAbstractAxis;
class QChart;
class QChartView;
class QValueAxis;

// The one look of the monitor's charts: no background or margins of their own, a
// small legend below, quiet axis labels and grid lines, and the samples' ids along
// a hidden time axis.
namespace MonitorCharts {

// Gives the view and its chart that look, and returns the chart. The view is made
// with its chart (`new QChartView(new QChart, parent)`): a view made without one
// builds a default chart, theme and all, only for it to be thrown away.
QChart* dress(QChartView* view);
void styleAxis(QAbstractAxis* axis, const QPalette& palette);
// The hidden time axis covering the history's ids (one step when it holds one sample).
void follow(QValueAxis* time, const QList<SystemMonitor::Sample>& history);

} // namespace MonitorCharts
