#include "HomeView.h"

#include "AppState.h"
#include "HomeSource.h"
#include "HomeStat.h"
#include "Localization.h"
#include "PageGroup.h"
#include "PageHeader.h"
#include "PreferenceDomain.h"
#include "RoundedBox.h"
#include "ScrollPage.h"
#include "SidebarState.h"
#include "Style.h"
#include "Symbols.h"
#include "TileGrid.h"
#include "ToolTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QWidget* chip(Page page, QWidget* parent)
{
    auto* box = new RoundedBox(parent);
    box->setFill(RoundedBox::Fill::primary, 0.06, 0.1);
    box->setCapsule(true);
    box->setPressable(true);
    box->setAccessibleName(Pages::title(page));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(5);
    auto* icon = new QLabel(box);
    icon->setPixmap(
        Symbols::pixmap(Pages::icon(page), 14, box->palette().color(QPalette::WindowText), box->devicePixelRatioF()));
    row->addWidget(icon);
    row->addWidget(Style::label(Pages::title(page), Style::Text::body, box));
    return box;
}

// The recently used chips on one line, as many as fit its width: the page's width
// is never set by them, and at a narrow width the least recent ones step aside.
class ChipRow : public QWidget {
public:
    using QWidget::QWidget;

    int count() const { return int(m_chips.size()); }

    void setChips(const QList<QWidget*>& chips)
    {
        for (QWidget* old : m_chips) {
            old->hide();
            old->deleteLater();
        }
        m_chips = chips;
        for (QWidget* chip : chips)
            chip->setParent(this);
        place();
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        int width = 0, height = 0;
        for (const QWidget* chip : m_chips) {
            width += (width ? spacing : 0) + chip->sizeHint().width();
            height = qMax(height, chip->sizeHint().height());
        }
        return {width, height};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    static constexpr int spacing = 8;

    void place()
    {
        int x = 0;
        for (QWidget* chip : m_chips) {
            const QSize size = chip->sizeHint();
            const bool fits = x + size.width() <= width();
            chip->setGeometry(x, 0, size.width(), size.height());
            chip->setVisible(fits);
            if (!fits)
                x = width() + 1; // the chips after it step aside too, keeping the order
            else
                x += size.width() + spacing;
        }
    }

    QList<QWidget*> m_chips;
};

QWidget* sectionLabel(const QString& symbol, const QString& title, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (!symbol.isEmpty()) {
        auto* icon = new QLabel(w);
        icon->setPixmap(Symbols::pixmap(symbol, 15, w->palette().color(QPalette::WindowText), w->devicePixelRatioF()));
        row->addWidget(icon);
    }
    row->addWidget(Style::label(title, Style::Text::headline, w));
    row->addStretch(1);
    return w;
}

} // namespace

HomeView::HomeView(AppState& state, HomeSource* source, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_source(source ? source : HomeSource::live(this))
{
    const ScrollPage page = ScrollPage::install(this, 24, 18);
    page.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* content = page.content;
    QVBoxLayout* layout = page.layout;
    layout->addWidget(new PageHeader(L("首页"), L("电脑状态一览，点任意卡片直接进入对应功能。"), content));

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(12);
    for (int i = 0; i < 4; ++i) {
        auto* stat = new HomeStat(content);
        connect(stat, &HomeStat::clicked, this, [this, stat] { m_state.setPage(stat->card().target); });
        statusRow->addWidget(stat, 1);
        m_stats.append(stat);
    }
    layout->addLayout(statusRow);

    m_recentBlock = new QWidget(content);
    auto* recentLayout = new QVBoxLayout(m_recentBlock);
    recentLayout->setContentsMargins(0, 0, 0, 0);
    recentLayout->setSpacing(8);
    recentLayout->addWidget(Style::label(L("最近使用"), Style::Text::headline, m_recentBlock));
    m_recentRow = new ChipRow(m_recentBlock);
    m_recentRow->setObjectName(QStringLiteral("recentChips"));
    recentLayout->addWidget(m_recentRow);
    layout->addWidget(m_recentBlock);

    for (const PageGroup& group : PageGroup::all()) {
        auto* section = new QVBoxLayout;
        section->setSpacing(8);
        section->addWidget(sectionLabel(group.icon, group.title, content));
        auto* grid = new TileGrid(220, 10, content);
        for (Page page : group.pages) {
            auto* tile = new ToolTile(page);
            connect(tile, &ToolTile::clicked, this, [this, page] { m_state.setPage(page); });
            grid->addTile(tile);
        }
        section->addWidget(grid);
        layout->addLayout(section);
    }
    layout->addStretch(1);

    connect(m_source, &HomeSource::changed, this, &HomeView::updateCards);
    connect(&m_state, &AppState::safeJunkChanged, this, &HomeView::updateCards);
    connect(&Defaults::standard(), &PreferenceDomain::changed, this, &HomeView::updateRecent);
    updateCards();
    updateRecent();
}

QList<ToolTile*> HomeView::tiles() const
{
    return findChildren<ToolTile*>();
}

void HomeView::showEvent(QShowEvent* event)
{
    m_source->start();
    m_state.refreshJunkSummary();
    updateCards();
    updateRecent();
    QWidget::showEvent(event);
}

void HomeView::updateCards()
{
    const QList<HomeCard> cards = HomeCards::build(m_source->figures(), m_state.safeJunk());
    for (int i = 0; i < cards.size() && i < m_stats.size(); ++i)
        m_stats[i]->setCard(cards[i]);
}

void HomeView::updateRecent()
{
    const QList<Page> recent = SidebarState::recent(
        Defaults::standard().string(QString::fromLatin1(SidebarState::recentKey)).value_or(QString()));
    if (recent == m_recentShown && static_cast<ChipRow*>(m_recentRow)->count() > 0)
        return;
    m_recentShown = recent;
    QList<QWidget*> chips;
    for (Page page : recent) {
        QWidget* c = chip(page, m_recentBlock);
        connect(static_cast<RoundedBox*>(c), &RoundedBox::clicked, this, [this, page] {
            // Choosing a chip rewrites the list this row shows, so the change waits
            // until the click has been handled.
            QMetaObject::invokeMethod(
                this, [this, page] { m_state.setPage(page); }, Qt::QueuedConnection);
        });
        chips.append(c);
    }
    static_cast<ChipRow*>(m_recentRow)->setChips(chips);
    m_recentBlock->setVisible(!recent.isEmpty());
}
