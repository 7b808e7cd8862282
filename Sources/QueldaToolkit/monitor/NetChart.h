#pragma once

#include "SystemMonitor.h"

#include <QChartView>

class QAreaSeries;
class QCategoryAxis;
class QLineSeries;
class QValueAxis;

// The network-rate chart over the monitor's history: the download rate as a green
// area at half opacity, the upload rate as a blue line, the samples' ids along a
// hidden horizontal axis, and three rate labels (written by fmtRate) with grid
// lines on the leading side. The series are kept and their points replaced on
// each sample, never rebuilt.
class NetChart : public QChartView {
    Q_OBJECT
public:
    explicit NetChart(QWidget* parent = nullptr);

    void setHistory(const QList<SystemMonitor::Sample>& history);
    // Callers that show the chart small hide its legend and its value axis.
    void setLegendVisible(bool visible);
    void setValueAxisVisible(bool visible);

    // The top of the value axis and the distance between its three labels: a
    // round step in the unit fmtRate uses for the largest rate, so that the labels
    // read as round numbers (0, 512 KB/s, 1.0 MB/s).
    struct Scale {
        double top = 0;
        double step = 0;
    };
    static Scale scale(double maxRate);

    QStringList axisLabels() const;
    int pointCount() const;
    QLineSeries* downSeries() const { return m_down; }
    QLineSeries* upSeries() const { return m_up; }

private:
    void setScale(const Scale& scale);

    QLineSeries* m_down;
    QLineSeries* m_floor;
    QAreaSeries* m_area;
    QLineSeries* m_up;
    QValueAxis* m_x;
    QCategoryAxis* m_y;
    Scale m_scale;
};
