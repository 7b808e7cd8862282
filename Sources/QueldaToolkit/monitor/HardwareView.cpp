/*
 * Shows a hardware report in a scrolling page, replacing the loading state once the report exists.
 * The first show takes the report from the process-wide cache or runs the loader on a pool thread;
 * the result is posted back and present rebuilds the layout from it. After that only the four
 * tiles change, refreshed by updateTiles on each monitor signal, while the cards stay as built.
 * Cache and loader are statics shared by all pages, so a replacement loader must be set before the
 * load starts.
 */
#include "HardwareView.h"

#include "ByteCount.h"
#include "Card.h"
#include "Localization.h"
#include "MainThread.h"
#include "MonitorTexts.h"
#include "PageHeader.h"
#include "Pools.h"
#include "ScrollPage.h"
#include "StatTile.h"
#include "Style.h"
#include "SystemMonitor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QThreadPool>

namespace {

HardwareView::Loader& loader()
{
    static HardwareView::Loader load = &HardwareInfo::load;
    return load;
}

} // namespace

std::optional<HardwareInfo>& HardwareView::cached()
{
    static std::optional<HardwareInfo> report;
    return report;
}

void HardwareView::setLoader(Loader load)
{
    // An empty function restores the default, so the stored loader can be called without a check;
    // calling an empty std::function would throw.
    loader() = load ? std::move(load) : Loader(&HardwareInfo::load);
}

HardwareView::HardwareView(SystemMonitor& monitor, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor)
{
    const ScrollPage page = ScrollPage::install(this, 20, 14);
    page.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_content = page.content;
    m_layout = page.layout;
    m_layout->addWidget(new PageHeader(L("硬件信息"), L("正在读取系统报告…"), m_content));
    auto* progress = new QProgressBar(m_content);
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(240);
    m_layout->addWidget(progress);
    m_layout->addStretch(1);
    // The signal can arrive before the report does; updateTiles returns early until the tiles
    // exist.
    connect(&m_monitor, &SystemMonitor::changed, this, &HardwareView::updateTiles);
}

void HardwareView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_info stops a rebuild when the page is shown again, and m_loading stops a second load while
    // the first is still running.
    if (m_info || m_loading)
        return;
    if (cached()) {
        present(*cached());
        return;
    }
    m_loading = true;
    QPointer<HardwareView> self(this);
    // The worker gets its own copy, so it does not read the shared loader that setLoader may
    // replace meanwhile.
    const Loader load = loader();
    // The build runs to its end even when the page has gone, so the next visit
    // finds the report kept.
    Pools::tasks().start([self, load] {
        // The capture's initializer runs load() here on the pool thread; only the closure's body,
        // which touches the cache and the widgets, is left for the main thread.
        MainThread::post([self, info = load()] {
            cached() = info;
            if (self)
                self->present(info);
        });
    });
}

void HardwareView::present(const HardwareInfo& info)
{
    m_info = info;
    m_loading = false;
    // The loading state gives way to the report.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted, the widget first because it
        // is reached through the item. For the stretch widget() is null, and deleting null does
        // nothing.
        delete item->widget();
        delete item;
    }

    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    QLabel* model = Style::label(info.model, Style::Text::body, m_content);
    model->setObjectName(QStringLiteral("model"));
    model->setFont(Style::font(30, QFont::DemiBold));
    // The chip is the value in the first row of the first section. Both emptiness checks must
    // precede first(), and a report without such a row gives an empty label.
    const QString chip = !info.sections.isEmpty() && !info.sections.first().rows.isEmpty()
        ? info.sections.first().rows.first().value
        : QString();
    QLabel* chipLabel = Style::label(chip, Style::Text::title3, m_content, true);
    chipLabel->setObjectName(QStringLiteral("chip"));
    heading->addWidget(model, 0, Qt::AlignBaseline);
    heading->addWidget(chipLabel, 0, Qt::AlignBaseline);
    heading->addStretch(1);
    m_layout->addLayout(heading);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    m_tiles.clear();
    // The order of the titles is the order updateTiles indexes: 0 temperature, 1 fan, 2 processor,
    // 3 memory.
    for (const QString& title : {L("CPU 温度"), L("风扇转速"), L("CPU 使用率"), L("内存")}) {
        auto* tile = new StatTile(title, QString(), QString(), palette().color(QPalette::WindowText), m_content);
        tiles->addWidget(tile, 1);
        m_tiles.append(tile);
    }
    m_layout->addLayout(tiles);
    updateTiles();

    for (const HardwareInfo::Section& section : info.sections) {
        auto* card = new Card(section.title, nullptr, m_content);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(24);
        grid->setVerticalSpacing(8);
        // Rows are placed by position, so rows with the same key (one "显卡" per
        // graphics processor) each keep their own line.
        for (int i = 0; i < section.rows.size(); ++i) {
            QLabel* key = Style::label(section.rows[i].key, Style::Text::body, card, true);
            QLabel* value = Style::label(section.rows[i].value, Style::Text::body, card);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            value->setWordWrap(true);
            value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            grid->addWidget(key, i, 0, Qt::AlignLeft | Qt::AlignTop);
            // The value takes the rest of the row, so a long one wraps at the card's edge.
            grid->addWidget(value, i, 1);
        }
        grid->setColumnStretch(1, 1);
        card->contentLayout()->addLayout(grid);
        m_layout->addWidget(card);
    }
    m_layout->addStretch(1);
}

void HardwareView::updateTiles()
{
    if (m_tiles.size() != 4)
        return;
    m_tiles[0]->setValue(MonitorTexts::temperature(m_monitor.cpuTemperature()));
    m_tiles[0]->setDetail(L("各 CPU 核心传感器平均值"));
    const auto rpm = MonitorTexts::whole(m_monitor.fanRPM());
    m_tiles[1]->setValue(rpm ? QString::number(*rpm) : QStringLiteral("—"));
    const auto max = MonitorTexts::whole(m_monitor.fanMaxRPM());
    m_tiles[1]->setDetail(max ? L("转/分 · 最高 {0}", *max) : L("转/分"));
    m_tiles[2]->setValue(MonitorTexts::percent(m_monitor.cpu()));
    m_tiles[2]->setDetail(L("实时"));
    m_tiles[3]->setValue(
        MonitorTexts::percent(MonitorTexts::memoryFraction(m_monitor.memoryUsed(), m_monitor.memoryTotal())));
    // The unsigned byte count is capped before the cast, since a value above INT64_MAX would turn
    // negative: 2^63 becomes 2^63 - 1.
    m_tiles[3]->setDetail(
        L("已用 {0}", ByteCount::memory(qint64(std::min<quint64>(m_monitor.memoryUsed(), quint64(INT64_MAX))))));
}
