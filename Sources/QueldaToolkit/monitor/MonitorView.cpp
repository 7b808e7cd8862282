#include "MonitorView.h"

#include "AppMemoryList.h"
#include "ByteCount.h"
#include "Card.h"
#include "Localization.h"
#include "MonitorCharts.h"
#include "MonitorTexts.h"
#include "NetChart.h"
#include "PageHeader.h"
#include "ScrollPage.h"
#include "SpeedTest.h"
#include "StatTile.h"
#include "Style.h"
#include "Symbols.h"
#include "SystemMonitor.h"

#include <QChartView>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <unistd.h>

namespace {

QLineSeries* line(const QString& name, Style::Tint tint, QChart* chart)
{
    auto* series = new QLineSeries;
    series->setName(name);
    series->setPen(QPen(Style::tint(tint), 1.5));
    chart->addSeries(series);
    return series;
}

} // namespace

MonitorView::MonitorView(SystemMonitor& monitor, SpeedTest& speed, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor)
    , m_speed(speed)
{
    const ScrollPage page = ScrollPage::install(this, 20, 14);
    page.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QWidget* content = page.content;
    page.layout->addWidget(new PageHeader(
        L("系统监控"), L("每 2 秒刷新。所有数据只在本机读取，不会上传；网速测试会连接公共测速网络的服务器。"),
        content));

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    for (const QString& title : {L("CPU 使用率"), L("内存"), L("CPU 温度"), L("磁盘")}) {
        auto* tile = new StatTile(title, QString(), QString(), palette().color(QPalette::WindowText), content);
        tiles->addWidget(tile, 1);
        m_tiles.append(tile);
    }
    page.layout->addLayout(tiles);

    auto* charts = new QHBoxLayout;
    charts->setSpacing(12);
    auto* usage = new Card(L("CPU 与内存（最近 2 分钟）"), nullptr, content);
    m_usageSlot = chartSlot(usage);
    usage->addContent(m_usageSlot);
    charts->addWidget(usage, 1, Qt::AlignTop);

    m_rates = Style::label(QString(), Style::Text::callout, content, true);
    auto* network = new Card(L("网速"), m_rates, content);
    m_netSlot = chartSlot(network);
    network->addContent(m_netSlot);
    charts->addWidget(network, 1, Qt::AlignTop);
    page.layout->addLayout(charts);

    page.layout->addWidget(buildSpeedCard());

    auto* apps = new Card(
        L("内存占用最多的应用"),
        Style::label(L("常驻内存减去共享部分，含各应用的辅助进程"), Style::Text::caption, nullptr, true), content);
    m_apps = new AppMemoryList(appRows, false, 2, apps);
    apps->addContent(m_apps);
    m_noApps = Style::label(L("没有读到正在运行的应用"), Style::Text::body, apps, true);
    m_noApps->setObjectName(QStringLiteral("noApps"));
    apps->addContent(m_noApps);
    page.layout->addWidget(apps);
    page.layout->addStretch(1);

    connect(&m_monitor, &SystemMonitor::changed, this, &MonitorView::updateFigures);
    connect(&m_monitor, &SystemMonitor::appsChanged, this, &MonitorView::updateApps);
    connect(&m_monitor, &SystemMonitor::historyChanged, this, &MonitorView::updateHistory);
    connect(&m_speed, &SpeedTest::changed, this, &MonitorView::updateSpeed);
    updateFigures();
    updateApps();
    updateHistory();
    updateSpeed();

    // The charts are built once the page has been painted, one per turn of the event
    // loop: on a first show the chart views (a graphics scene each, their axes' text
    // items, the charts' theme) cost more than the rest of the page together, and the
    // tiles and lists need not wait for them. Their slots keep their places meanwhile.
    m_chartTimer = new QTimer(this);
    m_chartTimer->setSingleShot(true);
    m_chartTimer->setInterval(0);
    connect(m_chartTimer, &QTimer::timeout, this, &MonitorView::buildNextChart);
    m_usageSlot->installEventFilter(this);
}

QWidget* MonitorView::chartSlot(QWidget* card)
{
    auto* slot = new QWidget(card);
    slot->setFixedHeight(chartHeight);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    return slot;
}

bool MonitorView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_usageSlot && event->type() == QEvent::Paint) {
        m_usageSlot->removeEventFilter(this);
        m_chartTimer->start();
    }
    return QWidget::eventFilter(watched, event);
}

void MonitorView::buildNextChart()
{
    if (!m_cpuLine) {
        auto* view = new QChartView(new QChart, m_usageSlot);
        QChart* chart = MonitorCharts::dress(view);
        m_cpuLine = line(QStringLiteral("CPU"), Style::Tint::orange, chart);
        m_memoryLine = line(L("内存"), Style::Tint::purple, chart);
        m_time = new QValueAxis;
        m_time->setVisible(false);
        m_time->setRange(0, 1);
        auto* percent = new QValueAxis;
        percent->setRange(0, 100);
        percent->setTickCount(5);
        percent->setLabelFormat(QStringLiteral("%d"));
        MonitorCharts::styleAxis(percent, palette());
        chart->addAxis(m_time, Qt::AlignBottom);
        chart->addAxis(percent, Qt::AlignLeft);
        for (QLineSeries* series : {m_cpuLine, m_memoryLine}) {
            series->attachAxis(m_time);
            series->attachAxis(percent);
        }
        showUsage();
        m_usageSlot->layout()->addWidget(view);
        m_chartTimer->start();
        return;
    }
    if (!m_netChart) {
        m_netChart = new NetChart(m_netSlot);
        m_netChart->setHistory(m_monitor.history());
        m_netSlot->layout()->addWidget(m_netChart);
    }
}

QWidget* MonitorView::buildSpeedCard()
{
    auto* card = new Card(L("网速测试"));
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    m_speedButton = new QPushButton(Symbols::icon(QStringLiteral("speedometer")), QString(), card);
    m_speedButton->setObjectName(QStringLiteral("speedButton"));
    connect(m_speedButton, &QPushButton::clicked, &m_speed, &SpeedTest::run);
    m_speedRunning = new QProgressBar(card);
    m_speedRunning->setRange(0, 0);
    m_speedRunning->setTextVisible(false);
    m_speedRunning->setFixedSize(60, 8);
    m_download = Style::label(QString(), Style::Text::title3, card);
    m_download->setObjectName(QStringLiteral("download"));
    m_upload = Style::label(QString(), Style::Text::title3, card);
    m_upload->setObjectName(QStringLiteral("upload"));
    m_responsiveness = Style::label(QString(), Style::Text::body, card, true);
    m_responsiveness->setObjectName(QStringLiteral("responsiveness"));
    m_responsiveness->setToolTip(L("每分钟可完成的往返次数，越高越流畅；网页和视频通话的体验主要看这个"));
    m_error = Style::label(QString(), Style::Text::body, card);
    m_error->setObjectName(QStringLiteral("speedError"));
    Style::setTextColor(m_error, Style::tint(Style::Tint::red));
    for (QWidget* w : {static_cast<QWidget*>(m_speedButton), static_cast<QWidget*>(m_speedRunning),
                       static_cast<QWidget*>(m_download), static_cast<QWidget*>(m_upload),
                       static_cast<QWidget*>(m_responsiveness), static_cast<QWidget*>(m_error)})
        row->addWidget(w, 0, Qt::AlignVCenter);
    row->addStretch(1);
    card->contentLayout()->addLayout(row);
    return card;
}

const QList<AppMemoryRow*>& MonitorView::rows() const
{
    return m_apps->rows();
}

int MonitorView::processorCount()
{
    return int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

void MonitorView::updateFigures()
{
    const QColor primary = palette().color(QPalette::WindowText);
    m_tiles[0]->setValue(MonitorTexts::percent(m_monitor.cpu()));
    m_tiles[0]->setDetail(L("{0} 核", Count(processorCount())));

    const MonitorTexts::Pressure pressure = MonitorTexts::pressureText(m_monitor.pressure());
    const auto clamp = [](quint64 bytes) { return qint64(std::min<quint64>(bytes, quint64(INT64_MAX))); };
    m_tiles[1]->setValue(
        MonitorTexts::percent(MonitorTexts::memoryFraction(m_monitor.memoryUsed(), m_monitor.memoryTotal())));
    m_tiles[1]->setDetail(L("已用 {0} / {1} · 压力{2}", ByteCount::memory(clamp(m_monitor.memoryUsed())),
                            ByteCount::memory(clamp(m_monitor.memoryTotal())), pressure.text));
    m_tiles[1]->setColor(pressure.normal ? primary : pressure.color);

    m_tiles[2]->setValue(MonitorTexts::temperature(m_monitor.cpuTemperature()));
    m_tiles[2]->setDetail(MonitorTexts::fanDetail(m_monitor.fanRPM(), m_monitor.fanMaxRPM()));

    m_tiles[3]->setValue(MonitorTexts::diskPercent(m_monitor.diskTotal(), m_monitor.diskFree()));
    m_tiles[3]->setDetail(
        L("可用 {0} / {1}", ByteCount::file(m_monitor.diskFree()), ByteCount::file(m_monitor.diskTotal())));

    m_rates->setText(QStringLiteral("↑ ") + fmtRate(m_monitor.netUp()) + QStringLiteral("   ↓ ")
                     + fmtRate(m_monitor.netDown()));
    m_apps->setTotal(m_monitor.memoryTotal());
}

void MonitorView::updateHistory()
{
    if (m_cpuLine)
        showUsage();
    if (m_netChart)
        m_netChart->setHistory(m_monitor.history());
}

void MonitorView::showUsage()
{
    const QList<SystemMonitor::Sample>& history = m_monitor.history();
    QList<QPointF> cpu, memory;
    cpu.reserve(history.size());
    memory.reserve(history.size());
    for (const SystemMonitor::Sample& s : history) {
        cpu.append({double(s.id), s.cpu * 100});
        memory.append({double(s.id), s.memory * 100});
    }
    m_cpuLine->replace(cpu);
    m_memoryLine->replace(memory);
    MonitorCharts::follow(m_time, history);
}

void MonitorView::updateApps()
{
    m_apps->setApps(m_monitor.apps(), m_monitor.memoryTotal());
    m_noApps->setVisible(m_monitor.appsRead() && m_monitor.apps().isEmpty());
}

void MonitorView::updateSpeed()
{
    const bool running = m_speed.running();
    m_speedButton->setText(running ? L("测速中（约 20 秒）…") : L("开始测速"));
    m_speedButton->setEnabled(!running);
    m_speedRunning->setVisible(running);
    const std::optional<SpeedTest::Result>& result = m_speed.result();
    m_download->setVisible(bool(result));
    m_upload->setVisible(bool(result));
    const auto rpm = result ? MonitorTexts::whole(result->responsiveness) : std::nullopt;
    m_responsiveness->setVisible(bool(rpm));
    if (result) {
        m_download->setText(L("下载 {0}", fmtBits(result->download)));
        m_upload->setText(L("上传 {0}", fmtBits(result->upload)));
    }
    if (rpm)
        m_responsiveness->setText(L("响应 {0} RPM", *rpm));
    m_error->setVisible(m_speed.error().has_value());
    m_error->setText(m_speed.errorText());
}
