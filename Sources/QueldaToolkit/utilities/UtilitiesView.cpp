#include "UtilitiesView.h"

#include "Card.h"
#include "DDC.h"
#include "DateText.h"
#include "KeepAwake.h"
#include "Localization.h"
#include "MainThread.h"
#include "PageHeader.h"
#include "PreferenceDomain.h"
#include "QuickToggles.h"
#include "ScrollPage.h"
#include "SerialQueue.h"
#include "Style.h"
#include "Switch.h"
#include "Symbols.h"
#include "TileGrid.h"
#include "Tools.h"
#include "WhyCaption.h"
#include "WindowSnap.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sliders work in thousandths, so a drag moves in fine steps.
constexpr int sliderSteps = 1000;

QLabel* cardCaption(const QString& text, QWidget* parent)
{
    QLabel* l = Style::label(text, Style::Text::caption, parent, true);
    l->setWordWrap(true);
    return l;
}

// The text of a check box on lines of its own, beside the box: a check box's own
// text never wraps, and a long one would widen the page past the window. A click on
// the text toggles the box, as a click on a check box's own text does.
class CheckBoxText : public QLabel {
public:
    CheckBoxText(QCheckBox* box, const QString& text, QWidget* parent)
        : QLabel(text, parent)
        , m_box(box)
    {
        setWordWrap(true);
        setBuddy(box);
        box->setAccessibleName(text);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_box->click();
    }

private:
    QCheckBox* m_box;
};

QLabel* symbol(const QString& name, QWidget* parent, const QColor& color, int size = 16)
{
    auto* l = new QLabel(parent);
    l->setPixmap(Symbols::pixmap(name, size, color, parent->devicePixelRatioF()));
    l->setFixedWidth(16);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Symbols drawn again in the colours of the page's palette when it changes. The
// page hears of the change before its children do, so the colours come from it.
struct Tints {
    const QWidget* page;
    std::vector<std::function<void()>>& redraws;
};

// A symbol in the secondary text colour.
QLabel* secondarySymbol(const QString& name, QWidget* parent, int size, Tints tints)
{
    QLabel* l = symbol(name, parent, Style::secondary(tints.page->palette()), size);
    tints.redraws.push_back([l = QPointer<QLabel>(l), page = tints.page, name, size] {
        if (l)
            l->setPixmap(Symbols::pixmap(name, size, Style::secondary(page->palette()), l->devicePixelRatioF()));
    });
    return l;
}

QPushButton* button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QHBoxLayout* row(QWidget* owner)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

// A slider from 0 to 1 with a symbol at each end, at most 360 points wide; the low
// end's symbol is drawn smaller, as the little sun and the quiet speaker are.
QWidget* sliderRow(const QString& low, const QString& high, float value, QSlider** slider, QWidget* parent, Tints tints)
{
    auto* w = new QWidget(parent);
    QHBoxLayout* layout = row(w);
    layout->addWidget(secondarySymbol(low, w, 12, tints));
    *slider = new QSlider(Qt::Horizontal, w);
    (*slider)->setRange(0, sliderSteps);
    (*slider)->setValue(qRound(value * sliderSteps));
    (*slider)->setMaximumWidth(360);
    layout->addWidget(*slider, 1);
    layout->addWidget(secondarySymbol(high, w, 16, tints));
    layout->addStretch(0);
    w->setMaximumWidth(360 + 2 * (16 + layout->spacing()));
    return w;
}

// A time as the interface language writes it briefly ("14:30", "2:30 PM").
QString shortTime(QTime time)
{
    return DateText::locale().toString(time, QLocale::ShortFormat);
}

} // namespace

SerialQueue& UtilitiesView::sharedTools()
{
    static auto* queue = new SerialQueue;
    return *queue;
}

UtilitiesView::UtilitiesView()
    : UtilitiesView(KeepAwake::shared(), DisplayControl::shared(), WindowSnap::shared(), sharedTools())
{
}

UtilitiesView::UtilitiesView(KeepAwake& awake, DisplayControl& displays, WindowSnap& snap, SerialQueue& tools,
                             QWidget* parent)
    : QWidget(parent)
    , m_awake(awake)
    , m_displays(displays)
    , m_snap(snap)
    , m_tools(tools)
{
    const ScrollPage page = ScrollPage::install(this, 20, 14);
    page.area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page.layout->addWidget(
        new PageHeader(L("常用开关"), L("防休眠、常用系统开关、显示器亮度和窗口分屏快捷键。"), page.content));
    page.layout->addWidget(buildKeepAwake());
    page.layout->addWidget(buildToggles());
    page.layout->addWidget(buildDisplays());
    page.layout->addWidget(buildSnapping());
    page.layout->addStretch(1);

    connect(&m_awake, &KeepAwake::changed, this, &UtilitiesView::syncKeepAwake);
    connect(&m_displays, &DisplayControl::displaysChanged, this, &UtilitiesView::syncDisplays);
    connect(&Defaults::standard(), &PreferenceDomain::changed, this, &UtilitiesView::syncSnapSwitch,
            Qt::QueuedConnection);
    syncKeepAwake();
    syncDisplays();
}

void UtilitiesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        for (const auto& tint : m_tints)
            tint();
        for (const auto& tint : m_displayTints)
            tint();
    }
}

void UtilitiesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_displays.refresh();
    readToggles();
    syncKeepAwake(); // a service may have come or gone since
}

QWidget* UtilitiesView::buildKeepAwake()
{
    auto* card = new Card(L("防休眠"));

    m_activeRow = new QWidget(card);
    QHBoxLayout* active = row(m_activeRow);
    active->addWidget(symbol(QStringLiteral("cup.and.saucer.fill"), m_activeRow, Style::tint(Style::Tint::orange)));
    m_activeText = new QLabel(m_activeRow);
    m_activeText->setObjectName(QStringLiteral("keepAwakeState"));
    Style::setTextColor(m_activeText, Style::tint(Style::Tint::orange));
    active->addWidget(m_activeText);
    m_stop = button(L("停止"), m_activeRow);
    connect(m_stop, &QPushButton::clicked, this, [this] { m_awake.stop(); });
    active->addWidget(m_stop);
    active->addStretch(1);
    card->addContent(m_activeRow);

    m_idleRow = new QWidget(card);
    QHBoxLayout* idle = row(m_idleRow);
    idle->addWidget(Style::label(L("让电脑保持唤醒："), Style::Text::body, m_idleRow, true));
    const std::pair<QString, std::optional<int>> choices[] = {
        {L("30 分钟"), 30}, {L("1 小时"), 60}, {L("2 小时"), 120}, {L("一直"), std::nullopt}};
    for (const auto& [title, minutes] : choices) {
        QPushButton* b = button(title, m_idleRow);
        connect(b, &QPushButton::clicked, this, [this, minutes] { m_awake.start(minutes); });
        idle->addWidget(b);
        m_choices.append(b);
        if (!m_firstChoice)
            m_firstChoice = b;
    }
    idle->addStretch(1);
    card->addContent(m_idleRow);

    auto* keepDisplayRow = new QWidget(card);
    QHBoxLayout* keepDisplay = row(keepDisplayRow);
    keepDisplay->setSpacing(style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
    m_keepDisplay = new QCheckBox(keepDisplayRow);
    keepDisplay->addWidget(m_keepDisplay, 0, Qt::AlignTop);
    m_keepDisplayText = new CheckBoxText(
        m_keepDisplay, L("屏幕也保持常亮（关闭后只防止系统睡眠，屏幕照常熄灭，适合下载、编译）"), keepDisplayRow);
    keepDisplay->addWidget(m_keepDisplayText, 1);
    connect(m_keepDisplay, &QCheckBox::toggled, this, [this](bool on) { m_awake.setKeepDisplay(on); });
    card->addContent(keepDisplayRow);
    m_awakeUnavailable = cardCaption(QString(), card);
    m_awakeUnavailable->setObjectName(QStringLiteral("keepAwakeUnavailable"));
    Style::setTextColor(m_awakeUnavailable, Style::tint(Style::Tint::orange));
    card->addContent(m_awakeUnavailable);
    return card;
}

void UtilitiesView::syncKeepAwake()
{
    const bool active = m_awake.active();
    // The row that goes away may hold the keyboard focus; it passes to the row that
    // takes its place rather than to whatever control comes next on the page.
    QWidget* leaving = active ? m_idleRow : m_activeRow;
    const bool hadFocus = leaving->isVisible() && leaving->isAncestorOf(QApplication::focusWidget());
    m_activeRow->setVisible(active);
    m_idleRow->setVisible(!active);
    if (hadFocus)
        (active ? m_stop : m_firstChoice)->setFocus();
    if (const auto until = m_awake.until())
        m_activeText->setText(L("保持唤醒到 {0}", shortTime(until->toLocalTime().time())));
    else
        m_activeText->setText(L("一直保持唤醒"));
    const QSignalBlocker block(m_keepDisplay);
    m_keepDisplay->setChecked(m_awake.keepDisplay());
    m_keepDisplay->setEnabled(!active);
    m_keepDisplayText->setEnabled(!active);
    // A start nothing here could hold is offered disabled, with the reason.
    const std::optional<QString> why = active ? std::nullopt : m_awake.unavailable();
    for (QPushButton* choice : std::as_const(m_choices)) {
        choice->setEnabled(!why);
        choice->setToolTip(why.value_or(QString()));
    }
    m_awakeUnavailable->setText(why.value_or(QString()));
    m_awakeUnavailable->setVisible(why.has_value());
}

QWidget* UtilitiesView::buildToggles()
{
    auto* card = new Card(L("快捷开关"));
    auto* grid = new TileGrid(220, 10, card);
    const QList<QuickToggle>& toggles = QuickToggles::all();
    for (int i = 0; i < toggles.size(); ++i) {
        auto* s = new Switch(toggles[i].title, grid);
        s->setObjectName(toggles[i].id);
        const QString icon = toggles[i].icon;
        const auto tint = [this, s, icon] { s->setIcon(Symbols::tinted(icon, palette().color(QPalette::WindowText))); };
        tint();
        m_tints.push_back(tint);
        // The switch fills its column, its knob at the column's end; a longer title wraps.
        s->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        connect(s, &Switch::toggled, this, [this, i](bool on) { writeToggle(i, on); });
        grid->addTile(s);
        m_toggles.append(s);
    }
    card->addContent(grid);
    m_togglesWhy = new WhyCaption(card);
    m_togglesWhy->setObjectName(QStringLiteral("togglesUnavailable"));
    card->addContent(m_togglesWhy);

    auto* sleepRow = new QWidget(card);
    QHBoxLayout* sleep = row(sleepRow);
    QPushButton* off = button(L("立即关闭显示器"), sleepRow);
    const auto tint = [this, off] {
        off->setIcon(Symbols::tinted(QStringLiteral("display"), palette().color(QPalette::ButtonText)));
    };
    tint();
    m_tints.push_back(tint);
    connect(off, &QPushButton::clicked, this, [this] {
        m_sleepFailure->hide();
        QPointer<UtilitiesView> self(this);
        m_tools.post([self] {
            const Process::Result r = Tools::run(QStringLiteral("/usr/bin/pmset"), {QStringLiteral("displaysleepnow")});
            const bool slept = r.started && r.exitStatus == 0;
            MainThread::post(self, [slept](UtilitiesView* view) { view->m_sleepFailure->setVisible(!slept); });
        });
    });
    sleep->addWidget(off);
    sleep->addWidget(cardCaption(L("如果设置了“需要密码”，这相当于锁屏。"), sleepRow), 1);
    card->addContent(sleepRow);
    // Only an X server with display power management turns the displays off on
    // request; a Wayland session keeps that to its compositor.
    m_sleepFailure = cardCaption(L("没能关闭显示器：这个桌面不允许程序关闭显示器（需要带 DPMS 的 X 服务器，Wayland "
                                   "会话不支持）。可以用显示器的电源键，或让系统在空闲后关闭显示器。"),
                                 card);
    m_sleepFailure->setObjectName(QStringLiteral("displaySleepFailure"));
    Style::setTextColor(m_sleepFailure, Style::tint(Style::Tint::orange));
    m_sleepFailure->hide();
    card->addContent(m_sleepFailure);
    card->addContent(cardCaption(L("“隐藏桌面图标”等开关会让访达或程序坞自动重启一下。"), card));
    return card;
}

void UtilitiesView::readToggles()
{
    const QList<QuickToggle>& toggles = QuickToggles::all();
    QPointer<UtilitiesView> self(this);
    m_tools.post([self, toggles] {
        QHash<QString, bool> states;
        QHash<QString, QString> absent;
        for (const QuickToggle& t : toggles) {
            states.insert(t.id, t.read());
            absent.insert(t.id, t.unavailable ? t.unavailable() : QString());
        }
        MainThread::post(self, [states, absent](UtilitiesView* view) {
            const QList<QuickToggle>& all = QuickToggles::all();
            QList<WhyCaption::Item> reasons;
            for (int i = 0; i < all.size(); ++i) {
                // A switch the desktop has no setting for says so instead of acting.
                const QString why = absent.value(all[i].id);
                view->m_toggles[i]->setEnabled(why.isEmpty());
                view->m_toggles[i]->setToolTip(why);
                reasons.append({all[i].title, why});
                // A switch the user flipped since the reading began keeps what they asked for.
                if (view->m_pendingWrites.value(all[i].id) > 0)
                    continue;
                const bool on = states.value(all[i].id);
                view->m_states.insert(all[i].id, on);
                const QSignalBlocker block(view->m_toggles[i]);
                view->m_toggles[i]->setChecked(on);
            }
            view->m_togglesWhy->setItems(reasons);
        });
    });
}

void UtilitiesView::writeToggle(int index, bool on)
{
    const QuickToggle toggle = QuickToggles::all().at(index);
    ++m_pendingWrites[toggle.id];
    QPointer<UtilitiesView> self(this);
    m_tools.post([self, toggle, on] {
        toggle.write(on);
        // The state is what was asked for; it is not read back.
        MainThread::post(self, [id = toggle.id, on](UtilitiesView* view) {
            --view->m_pendingWrites[id];
            view->m_states.insert(id, on);
        });
    });
}

QWidget* UtilitiesView::buildDisplays()
{
    auto* card = new Card(L("显示器亮度"));
    auto* blocks = new QWidget(card);
    m_displayBlocks = new QVBoxLayout(blocks);
    m_displayBlocks->setContentsMargins(0, 0, 0, 0);
    m_displayBlocks->setSpacing(12);
    card->addContent(blocks);
    m_noDisplays = cardCaption(L("没有找到显示器。"), card);
    m_noDisplays->setObjectName(QStringLiteral("noDisplays"));
    m_noDisplays->hide();
    card->addContent(m_noDisplays);
    return card;
}

QWidget* UtilitiesView::displayBlock(const DisplayControl::Display& display)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("display-%1").arg(display.id));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(Style::label(display.name, Style::Text::body, block, false, QFont::Medium));

    QSlider* brightness = nullptr;
    QWidget* brightnessRow = sliderRow(QStringLiteral("sun.min"), QStringLiteral("sun.max"),
                                       display.brightness.value_or(0.5f), &brightness, block, {this, m_displayTints});
    layout->addWidget(brightnessRow);
    brightness->setObjectName(QStringLiteral("brightness"));
    // A level nothing here can set is shown, not offered; one that can be neither
    // read nor set is not drawn at a made-up place.
    brightness->setEnabled(display.unavailable.isEmpty());
    brightnessRow->setVisible(display.unavailable.isEmpty() || display.brightness.has_value());
    brightness->setToolTip(display.unavailable);
    const quint32 id = display.id;
    connect(brightness, &QSlider::valueChanged, this, [this, id](int value) {
        for (const DisplayControl::Display& d : m_displays.displays()) {
            if (d.id == id)
                return m_displays.setBrightness(d, float(value) / sliderSteps);
        }
    });
    m_displayRows.append({id, brightness, display.unavailable});

    if (!display.apple) {
        QSlider* volume = nullptr;
        // The monitor's volume cannot be read back, so the slider rests in the middle.
        QWidget* volumeRow = sliderRow(QStringLiteral("speaker"), QStringLiteral("speaker.wave.3"), 0.5f, &volume,
                                       block, {this, m_displayTints});
        layout->addWidget(volumeRow);
        volume->setObjectName(QStringLiteral("volume"));
        volume->setEnabled(display.unavailable.isEmpty());
        volumeRow->setVisible(display.unavailable.isEmpty());
        volume->setToolTip(display.unavailable);
        const std::optional<int> ddcIndex = display.ddcIndex;
        connect(volume, &QSlider::valueChanged, this, [this, ddcIndex](int value) {
            if (ddcIndex)
                m_displays.sendDDC(*ddcIndex, DDC::volume, float(value) / sliderSteps);
        });
        layout->addWidget(cardCaption(
            L("通过 DDC 控制（Apple 芯片），显示器需要在菜单里开启 DDC/CI；部分显示器或转接线不支持。"), block));
    }
    // A disabled slider looks much like an enabled one: the reason is written out too.
    if (!display.unavailable.isEmpty()) {
        QLabel* why = cardCaption(display.unavailable, block);
        why->setObjectName(QStringLiteral("displayUnavailable"));
        Style::setTextColor(why, Style::tint(Style::Tint::orange));
        layout->addWidget(why);
    }
    return block;
}

void UtilitiesView::syncDisplays()
{
    const QList<DisplayControl::Display>& displays = m_displays.displays();
    m_noDisplays->setVisible(m_displays.read() && displays.isEmpty());
    bool sameList = displays.size() == m_displayRows.size();
    for (qsizetype i = 0; sameList && i < displays.size(); ++i)
        sameList = displays[i].id == m_displayRows[i].id && displays[i].unavailable == m_displayRows[i].unavailable;
    if (sameList) {
        // Only the levels changed: the sliders move, unless the user holds one.
        for (qsizetype i = 0; i < displays.size(); ++i) {
            QSlider* slider = m_displayRows[i].brightness;
            if (slider->isSliderDown())
                continue;
            const QSignalBlocker block(slider);
            slider->setValue(qRound(displays[i].brightness.value_or(0.5f) * sliderSteps));
        }
        return;
    }
    while (QLayoutItem* item = m_displayBlocks->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_displayRows.clear();
    m_displayTints.clear();
    for (const DisplayControl::Display& d : displays)
        m_displayBlocks->addWidget(displayBlock(d));
    m_displayBlocks->parentWidget()->setVisible(!displays.isEmpty());
}

QWidget* UtilitiesView::buildSnapping()
{
    m_snapSwitch = new Switch(L("启用"));
    m_snapSwitch->setObjectName(QStringLiteral("windowSnap"));
    auto* card = new Card(L("窗口分屏快捷键"), m_snapSwitch);
    connect(m_snapSwitch, &Switch::toggled, this, [this](bool on) {
        Defaults::standard().set(QString::fromLatin1(WindowSnap::settingKey), on);
        m_snap.sync();
    });
    card->addContent(cardCaption(L("按 ⌃⌥ + 下面的键，把当前窗口放到对应位置。需要“辅助功能”权限。"), card));

    auto* grid = new TileGrid(180, 6, card);
    const QFont keyFont = Style::monospaced(Style::Text::callout);
    const auto keyText = [](WindowSnap::Action action) {
        return L(QStringLiteral("⌃⌥") + WindowSnap::keySign(action));
    };
    // One column of keys, as wide as the longest combination reads on this keyboard.
    const QFontMetrics keyMetrics(keyFont);
    int keyWidth = 0;
    for (const WindowSnap::Action action : WindowSnap::actions)
        keyWidth = std::max(keyWidth, keyMetrics.horizontalAdvance(keyText(action)));
    for (const WindowSnap::Action action : WindowSnap::actions) {
        auto* cell = new QWidget(grid);
        cell->setObjectName(QStringLiteral("snap-%1").arg(int(action)));
        QHBoxLayout* layout = row(cell);
        auto* key = new QLabel(keyText(action), cell);
        key->setFont(keyFont);
        key->setFixedWidth(keyWidth + 2);
        layout->addWidget(key);
        layout->addWidget(new QLabel(WindowSnap::title(action), cell), 1);
        grid->addTile(cell);
    }
    card->addContent(grid);
    syncSnapSwitch();
    return card;
}

void UtilitiesView::syncSnapSwitch()
{
    const QSignalBlocker block(m_snapSwitch);
    m_snapSwitch->setChecked(WindowSnap::enabled());
}
