#include "MonitorCharts.h"

#include "Style.h"

#include <QAbstractAxis>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLegend>
#include <QValueAxis>

namespace MonitorCharts {

QChart* dress(QChartView* view)
{
    QChart* chart = view->chart();
    chart->setBackgroundVisible(false);
    // Room above the plot for the top label, which sits on the top grid line.
    chart->setMargins(QMargins(0, 6, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(Style::font(Style::Text::caption));
    chart->legend()->setLabelColor(view->palette().color(QPalette::WindowText));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::NoBrush);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    return chart;
}

void styleAxis(QAbstractAxis* axis, const QPalette& palette)
{
    axis->setLabelsFont(Style::font(Style::Text::caption));
    axis->setLabelsColor(Style::secondary(palette));
    axis->setGridLineColor(Style::primary(palette, 0.1));
    axis->setLineVisible(false);
}

void follow(QValueAxis* time, const QList<SystemMonitor::Sample>& history)
{
    if (history.isEmpty())
        return;
    const double first = double(history.first().id), last = double(history.last().id);
    time->setRange(first < last ? first : last - 1, last);
}

} // namespace MonitorCharts
