/*
 * Builds the battery page once and then redraws parts of it from the monitor's state. Showing the
 * page or pressing the refresh button asks the monitor for new figures; its signals come back to
 * syncInfo(), syncHistory() and syncEnergy(), which read the monitor again and hold no copy of the
 * data. The battery section and the no-battery card alternate with the presence of a snapshot,
 * while the peripherals card stays outside both. The monitor is held by reference and must outlive
 * the page.
 */
#include "BatteryView.h"

#include "BatteryMonitor.h"
#include "Card.h"
#include "ChargeLimitCard.h"
#include "Localization.h"
#include "PageHeader.h"
#include "PeripheralBatteryCard.h"
#include "PreferenceDomain.h"
#include "ScrollPage.h"
#include "StatTile.h"
#include "Style.h"
#include "Symbols.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// A switch of the application's defaults that is on unless stored as false.
QCheckBox* defaultsToggle(const QString& text, const QString& key, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    PreferenceDomain& defaults = Defaults::standard();
    // The state is set before the signal is connected, so building the page does not write the
    // default into the preferences. The reading rule has to match the monitor's switchOn(), or the
    // box would show something other than what happens.
    box->setChecked(!defaults.isBool(key) || defaults.boolValue(key));
    // The key is captured by value because the lambda outlives this call; using the box as context
    // ends the connection with it.
    QObject::connect(box, &QCheckBox::toggled, box, [key](bool on) { Defaults::standard().set(key, on); });
    return box;
}

// The icon is aligned to the top so that it stays beside the first line when the text wraps, and
// the label takes the remaining width.
QWidget* symbolLine(const QString& symbol, const QString& text, const QColor& color, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    auto* icon = new QLabel(line);
    icon->setPixmap(Symbols::pixmap(symbol, 14, color, line->devicePixelRatioF()));
    h->addWidget(icon, 0, Qt::AlignTop);
    auto* label = Style::label(text, Style::Text::body, line);
    label->setWordWrap(true);
    Style::setTextColor(label, color);
    h->addWidget(label, 1);
    return line;
}

} // namespace

BatteryView::BatteryView(BatteryMonitor& monitor, PeripheralBatteries& peripherals, ChargeLimit& chargeLimit,
                         QWidget* parent)
    : QWidget(parent)
    , m_m(monitor)
{
    const ScrollPage page = ScrollPage::install(this, 20, 14);
    page.layout->addWidget(
        new PageHeader(L("电池"), L("内置电池的健康度、循环次数、实时功率与电量历史，以及外设电量。"), this));

    // Everything about the internal battery sits under this one widget, so syncInfo() can hide it
    // all with a single call.
    m_battery = new QWidget(this);
    auto* battery = new QVBoxLayout(m_battery);
    battery->setContentsMargins(0, 0, 0, 0);
    battery->setSpacing(14);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    const QString titles[4] = {L("电量"), L("健康度"), L("循环次数"), L("温度")};
    // The order is fixed, because syncInfo() addresses the tiles by index: charge, health, cycles,
    // temperature. They stay blank until it fills them.
    for (int i = 0; i < 4; ++i) {
        m_tiles[i] = new StatTile(titles[i], QString(), QString(), palette().color(QPalette::WindowText), m_battery);
        tiles->addWidget(m_tiles[i], 1);
    }
    battery->addLayout(tiles);
    m_adapter = Style::label(QString(), Style::Text::body, m_battery, true);
    m_adapter->setObjectName(QStringLiteral("adapterLine"));
    // The adapter's name comes from the device; plain text stops QLabel from interpreting it as
    // markup.
    m_adapter->setTextFormat(Qt::PlainText);
    battery->addWidget(m_adapter);
    m_warning = symbolLine(QStringLiteral("exclamationmark.triangle"),
                           L("电池健康度低于 80%，续航会明显变短，可以考虑更换电池。"),
                           Style::tint(Style::Tint::orange), m_battery);
    m_warning->setObjectName(QStringLiteral("healthWarning"));
    battery->addWidget(m_warning);

    m_history = new Card(L("电量历史（最近 7 天）"), nullptr, m_battery);
    // Stays in the card for good; syncHistory() shows it whenever there are too few samples for a
    // chart.
    m_waiting = Style::label(L("每 5 分钟记录一次，过一阵子再来看。"), Style::Text::body, m_history, true);
    m_history->addContent(m_waiting);
    battery->addWidget(m_history);

    auto* refresh = new QPushButton(L("刷新"));
    refresh->setFlat(true);
    refresh->setCursor(Qt::PointingHandCursor);
    Style::setTextColor(refresh, Style::accent(palette()));
    auto* energy = new Card(L("耗电最多的应用"), refresh, m_battery);
    connect(refresh, &QPushButton::clicked, this, [this] { m_m.loadEnergyApps(); });
    // The rows have their own container so that syncEnergy() can delete all of its children
    // without touching the caption below.
    m_energyRows = new QWidget(energy);
    auto* rows = new QVBoxLayout(m_energyRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    energy->addContent(m_energyRows);
    // No per-process energy figure exists here: the processor time taken stands in.
    auto* caption = Style::label(L("数值是各程序最近 1 秒占用的处理器时间（100 为占满一个核心），越大越耗电。"),
                                 Style::Text::caption, energy, true);
    caption->setWordWrap(true);
    energy->addContent(caption);
    battery->addWidget(energy);

    auto* reminders = new Card(L("提醒"), nullptr, m_battery);
    // These two keys are the ones the monitor's notify() looks up. It reads them at each refresh,
    // so a change takes effect at the next one without any signal.
    reminders->addContent(defaultsToggle(L("充满电时提醒拔掉电源"), QStringLiteral("notifyBatteryFull"), reminders));
    reminders->addContent(defaultsToggle(L("电量低于 20% 时提醒"), QStringLiteral("notifyBatteryLow"), reminders));
    battery->addWidget(reminders);
    battery->addWidget(new ChargeLimitCard(chargeLimit, m_battery));
    page.layout->addWidget(m_battery);

    auto* none = new Card(L("内置电池"), nullptr, this);
    auto* noneText = Style::label(L("这台 Mac 没有内置电池。在 MacBook 上会显示电池健康度、循环次数和电量历史。"),
                                  Style::Text::body, none, true);
    noneText->setWordWrap(true);
    none->addContent(noneText);
    m_noBattery = none;
    page.layout->addWidget(m_noBattery);

    page.layout->addWidget(new PeripheralBatteryCard(peripherals, Style::Text::body, nullptr, this));
    page.layout->addStretch();

    connect(&m_m, &BatteryMonitor::infoChanged, this, &BatteryView::syncInfo);
    connect(&m_m, &BatteryMonitor::historyChanged, this, &BatteryView::syncHistory);
    connect(&m_m, &BatteryMonitor::energyAppsChanged, this, &BatteryView::syncEnergy);
    // These first calls also set the starting visibility. Without a battery, refresh() returns
    // before emitting infoChanged, so both the battery section and the no-battery card would
    // otherwise remain visible.
    syncInfo();
    syncHistory();
    syncEnergy();
}

// The snapshot is renewed at once, so the page does not open with figures up to a minute old. The
// energy listing arrives later, after its sample, and earlier rows stay until then. Without a
// battery its card is hidden, so the listing is not started.
void BatteryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_m.refresh();
    if (m_m.hasBattery())
        m_m.loadEnergyApps();
}

// The order of the tests matters: charging is settled first, whatever the plug state, and the case
// without an estimate must come before the one that dereferences minutesLeft. 95 minutes are shown
// as 1 hour 35.
QString BatteryView::chargeState(bool charging, bool pluggedIn, std::optional<int> minutesLeft,
                                 std::optional<int> minutesToFull)
{
    if (charging && minutesToFull)
        return L("充电中，约 {0} 小时 {1} 分充满", *minutesToFull / 60, *minutesToFull % 60);
    if (charging)
        return L("充电中");
    if (!pluggedIn && !minutesLeft)
        return L("使用电池");
    if (!pluggedIn)
        return L("约可用 {0} 小时 {1} 分", *minutesLeft / 60, *minutesLeft % 60);
    return L("已接电源，未充电");
}

void BatteryView::syncInfo()
{
    const auto& info = m_m.info();
    // Both visibilities are set before the early return, so exactly one of the two is enabled with
    // or without a snapshot.
    m_battery->setVisible(info.has_value());
    m_noBattery->setVisible(!info.has_value());
    if (!info)
        return;
    const QColor primary = palette().color(QPalette::WindowText);
    m_tiles[0]->setValue(QString::number(info->percent) + u'%');
    m_tiles[0]->setDetail(chargeState(info->charging, info->pluggedIn, info->minutesLeft, info->minutesToFull));
    m_tiles[0]->setColor(primary);
    // A battery can hold more than its design figure: 5200 of 5000 mAh is 104 % and is shown as
    // 100 %. The detail line below keeps the unclamped capacities.
    m_tiles[1]->setValue(QString::asprintf("%.0f%%", std::clamp(info->healthRatio() * 100, 0.0, 100.0)));
    m_tiles[1]->setDetail(L("满电 {0} / 设计 {1} mAh", info->maxCapacity, info->designCapacity));
    m_tiles[1]->setColor(info->healthWarning() ? Style::tint(Style::Tint::orange) : primary);
    m_tiles[2]->setValue(QString::number(info->cycleCount));
    // The kernel reports no design cycle count for a battery, so the tile says
    // only what the figure is.
    m_tiles[2]->setDetail(L("累计完整充放电次数"));
    m_tiles[2]->setColor(primary);
    // A dash marks an unreported temperature, so that it is not mistaken for 0 degrees.
    m_tiles[3]->setValue(info->temperature ? QString::asprintf("%.1f°C", *info->temperature) : QStringLiteral("—"));
    // watts() has no sign, so 12 V at -1.5 A reads "12.00 V · 18.0 W"; the direction can be read
    // from the charge tile.
    m_tiles[3]->setDetail(QString::asprintf("%.2f V · %.1f W", info->voltage, info->watts()));
    m_tiles[3]->setColor(primary);
    // The wattage decides whether the line appears: a known name alone does not show it, and a
    // missing name only drops the suffix.
    m_adapter->setVisible(info->adapterWatts.has_value());
    if (info->adapterWatts)
        m_adapter->setText(L("电源适配器：{0} W{1}", *info->adapterWatts,
                             info->adapterName ? QStringLiteral(" · ") + *info->adapterName : QString()));
    m_warning->setVisible(info->healthWarning());
}

void BatteryView::syncHistory()
{
    const auto& history = m_m.history();
    // The chart is rebuilt from scratch each time. The view owns the chart, which owns its series
    // and axes, so this one delete frees them all. The pointer must be cleared because the return
    // below would otherwise leave it dangling for the next call to delete again.
    delete m_chart;
    m_chart = nullptr;
    // A line needs two points, so a single sample still shows the waiting text.
    m_waiting->setVisible(history.size() < 2);
    if (history.size() < 2)
        return;
    auto* series = new QLineSeries;
    series->setName(L("电量"));
    series->setColor(Style::tint(Style::Tint::green));
    // QDateTimeAxis expects x values in milliseconds since the Unix epoch, unlike the seconds
    // since 2001 in the history file.
    for (const auto& sample : history)
        series->append(double(sample.date.toMSecsSinceEpoch()), sample.percent);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    auto* x = new QDateTimeAxis;
    x->setTitleText(L("时间"));
    x->setFormat(QStringLiteral("M/d HH:mm"));
    x->setTitleVisible(false);
    auto* y = new QValueAxis;
    // The range is fixed, so a fall from 80 to 78 looks as small as it is instead of filling the
    // height.
    y->setRange(0, 100);
    y->setLabelFormat(QStringLiteral("%d%%"));
    // The series and both axes must belong to the chart before attachAxis() can link them.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // The casts give the braced list one element type; the two axis classes share only a base.
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(x), static_cast<QAbstractAxis*>(y)}) {
        axis->setLabelsColor(Style::secondary(palette()));
        axis->setGridLineColor(Style::primary(palette(), 0.1));
    }
    auto* view = new QChartView(chart, m_history);
    view->setObjectName(QStringLiteral("historyChart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(160);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    m_history->addContent(view);
    m_chart = view;
}

void BatteryView::syncEnergy()
{
    // Only direct children are collected. A recursive search would also return the labels inside
    // each row, which are deleted with their row, and qDeleteAll() would then delete them a second
    // time.
    qDeleteAll(m_energyRows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    for (const auto& app : m_m.energyApps()) {
        auto* row = new QWidget(m_energyRows);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* name = Style::label(app.name, Style::Text::body, row);
        // Process names are arbitrary text, so they are not to be read as markup.
        name->setTextFormat(Qt::PlainText);
        h->addWidget(name, 1);
        auto* impact = Style::label(QString::asprintf("%.1f", app.impact), Style::Text::body, row, true);
        Style::setMonospacedDigits(impact);
        h->addWidget(impact);
        m_energyRows->layout()->addWidget(row);
    }
    // An empty container is hidden so that it takes no space above the caption, as before the
    // first listing arrives.
    m_energyRows->setVisible(!m_m.energyApps().isEmpty());
}
