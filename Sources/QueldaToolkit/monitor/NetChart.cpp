#include "NetChart.h"

#include "Localization.h"
#include "MonitorCharts.h"
#include "SpeedTest.h"
#include "Style.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QLineSeries>
#include <QValueAxis>

#include <cmath>

NetChart::NetChart(QWidget* parent)
    : QChartView(new QChart, parent)
    , m_down(new QLineSeries(this))
    , m_floor(new QLineSeries(this))
    , m_area(new QAreaSeries(m_down, m_floor))
    , m_up(new QLineSeries)
    , m_x(new QValueAxis)
    , m_y(new QCategoryAxis)
{
    QChart* chart = MonitorCharts::dress(this);
    const QColor green = Style::tint(Style::Tint::green);
    QColor fill = green;
    fill.setAlphaF(0.5f);
    m_area->setName(L("下载"));
    m_area->setColor(fill);
    m_area->setBorderColor(fill);
    m_up->setName(L("上传"));
    m_up->setPen(QPen(Style::tint(Style::Tint::blue), 1.5));
    chart->addSeries(m_area);
    chart->addSeries(m_up);

    m_x->setVisible(false);
    m_x->setRange(0, 1);
    chart->addAxis(m_x, Qt::AlignBottom);
    m_y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    MonitorCharts::styleAxis(m_y, palette());
    chart->addAxis(m_y, Qt::AlignLeft);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(m_area), static_cast<QAbstractSeries*>(m_up)}) {
        series->attachAxis(m_x);
        series->attachAxis(m_y);
    }
    setScale(scale(0));
}

NetChart::Scale NetChart::scale(double maxRate)
{
    // An idle network still gets a readable axis: at least 1 KB/s at the top.
    if (!(maxRate > 1024) || !std::isfinite(maxRate))
        maxRate = 1024;
    // The unit fmtRate writes the largest rate in; two steps reach that rate, and a
    // step is 1, 2 or 5 times a power of ten of the unit.
    const double unit = maxRate < 1048576 ? 1024 : 1048576;
    const double half = maxRate / unit / 2;
    const double power = std::pow(10.0, std::floor(std::log10(half)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * power;
        if (step >= half)
            break;
    }
    return {2 * step * unit, step * unit};
}

void NetChart::setScale(const Scale& s)
{
    if (s.top == m_scale.top && s.step == m_scale.step)
        return;
    m_scale = s;
    for (const QString& label : m_y->categoriesLabels())
        m_y->remove(label);
    // The first label sits on the axis minimum only when its category starts below it.
    m_y->setStartValue(-s.top / 1000);
    m_y->append(fmtRate(0), 0);
    m_y->append(fmtRate(s.step), s.step);
    m_y->append(fmtRate(s.top), s.top);
    // A little below 0, so the axis keeps room for the label of 0 at its foot.
    m_y->setRange(-s.top / 25, s.top);
}

void NetChart::setHistory(const QList<SystemMonitor::Sample>& history)
{
    QList<QPointF> down, up, floor;
    down.reserve(history.size());
    up.reserve(history.size());
    floor.reserve(history.size());
    double top = 0;
    for (const SystemMonitor::Sample& s : history) {
        // A rate that is not a number or below zero draws as none, as fmtRate writes it.
        down.append({double(s.id), s.down > 0 && std::isfinite(s.down) ? s.down : 0});
        up.append({double(s.id), s.up > 0 && std::isfinite(s.up) ? s.up : 0});
        floor.append({double(s.id), 0});
        top = std::max({top, down.last().y(), up.last().y()});
    }
    // The area's lower edge is 0, not the foot of the axis, which lies a little below.
    m_floor->replace(floor);
    m_down->replace(down);
    m_up->replace(up);
    MonitorCharts::follow(m_x, history);
    setScale(scale(top));
}

void NetChart::setLegendVisible(bool visible)
{
    chart()->legend()->setVisible(visible);
}

void NetChart::setValueAxisVisible(bool visible)
{
    m_y->setVisible(visible);
}

QStringList NetChart::axisLabels() const
{
    return m_y->categoriesLabels();
}

int NetChart::pointCount() const
{
    return int(m_down->count() + m_up->count());
}
