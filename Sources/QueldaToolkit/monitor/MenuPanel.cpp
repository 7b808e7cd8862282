/*
 * Builds the whole panel once in the constructor and then keeps its widgets in step with the
 * shared models. Each model signal or observer leads to an update method that reads the current
 * state afresh, so these methods can run at any time once the widgets exist. User input goes the
 * other way: tabs and switches write preferences, whose change signal brings the widgets into
 * line, and links leave through openMain. Batteries, keep-awake and the launcher come in as
 * callables that may be empty, and their parts of the panel stay out of sight then.
 */
#include "MenuPanel.h"

#include "AppMemoryList.h"
#include "BatteryRow.h"
#include "ByteCount.h"
#include "ClampedLabel.h"
#include "Divider.h"
#include "Language.h"
#include "Localization.h"
#include "MonitorShell.h"
#include "MonitorTexts.h"
#include "NetChart.h"
#include "PreferenceDomain.h"
#include "PrivacyMonitor.h"
#include "ScanModel.h"
#include "SegmentedPicker.h"
#include "SpeedTest.h"
#include "Style.h"
#include "Switch.h"
#include "Symbols.h"
#include "SystemMonitor.h"
#include "TintedBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each key is used both to write and to read its preference, and the camera and microphone keys
// also serve as the object names of their cards.
const QString tabKey = QStringLiteral("menuTab");
const QString floatingKey = QStringLiteral("showFloating");
const QString cameraKey = QStringLiteral("watchCamera");
const QString micKey = QStringLiteral("watchMic");

PreferenceDomain& defaults()
{
    return Defaults::standard();
}

// The pixmap is drawn once, at the parent's pixel ratio and in the given colour, so it does not
// follow a later change of either. The parent must not be null.
QLabel* symbolLabel(const QString& symbol, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(symbol, size, color, parent->devicePixelRatioF()));
    return label;
}

// A borderless button in the accent colour, as a link reads.
QPushButton* linkButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    Style::setTextColor(button, Style::accent(button->palette()));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 2px; }"));
    return button;
}

QToolButton* footerButton(const QString& symbol, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(tooltip);
    // The button shows only an icon, so the tooltip text also gives screen readers a name to
    // announce.
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The layout comes back without a parent; the caller has to add it to another layout, which then
// owns it.
QHBoxLayout* row(int spacing)
{
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return line;
}

} // namespace

MenuPanel::MenuPanel(SystemMonitor& monitor, PrivacyMonitor& privacy, SpeedTest& speed, MonitorShell& shell,
                     MenuPanelPlaces places, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor)
    , m_privacy(privacy)
    , m_speed(speed)
    , m_shell(shell)
    , m_places(std::move(places))
    , m_requestPermission(&PrivacyMonitor::requestNotificationPermission)
{
    setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* tabBox = new QWidget(this);
    auto* tabLine = new QHBoxLayout(tabBox);
    tabLine->setContentsMargins(12, 12, 12, 12);
    // The picker fills the panel between the 12-pixel side margins: 360 - 24 = 336.
    m_tabs = new SegmentedPicker(QString(), {{L("清理释放"), 0}, {L("系统功能"), 1}}, panelWidth - 24, tabBox);
    tabLine->addWidget(m_tabs);
    column->addWidget(tabBox);
    // Choosing a tab only stores the number. The tabs themselves switch in updateTab, which the
    // preference signal connected below runs, so a change made elsewhere takes the same path.
    connect(m_tabs, &SegmentedPicker::chosen, this, [](qint64 tab) { defaults().set(tabKey, tab); });

    m_cleanTab = buildCleanTab();
    m_systemTab = buildSystemTab();
    for (QWidget* tab : {m_cleanTab, m_systemTab}) {
        tab->layout()->setContentsMargins(14, 0, 14, 0);
        column->addWidget(tab);
    }
    column->addSpacing(10);
    column->addWidget(new Divider(this));
    column->addWidget(buildFooter());

    connect(&m_monitor, &SystemMonitor::changed, this, &MenuPanel::updateFigures);
    connect(&m_monitor, &SystemMonitor::appsChanged, this, &MenuPanel::updateApps);
    connect(&m_monitor, &SystemMonitor::historyChanged, this, [this] { m_chart->setHistory(m_monitor.history()); });
    connect(&m_shell, &MonitorShell::safeJunkChanged, this, &MenuPanel::updateJunk);
    connect(&m_privacy, &PrivacyMonitor::changed, this, &MenuPanel::updatePrivacy);
    // Any preference change refreshes all three. updateSwitches must come before updatePrivacy,
    // because the status line reads the switch's checked state and would otherwise describe the
    // old one.
    connect(&defaults(), &PreferenceDomain::changed, this, [this] {
        updateTab();
        updateSwitches();
        updatePrivacy();
    });
    // Both observers are optional. Without one, the battery list or the keep-awake row keeps what
    // the first fill below gave it.
    if (m_places.batteries.observe)
        m_places.batteries.observe(this, [this] { updateBatteries(); });
    if (m_places.keepAwake.observe)
        m_places.keepAwake.observe(this, [this] { updateKeepAwake(); });

    // The signals report only later changes, so every part is filled once here, after all the
    // widgets have been built. The switches again come before the privacy cards that read them.
    updateTab();
    updateFigures();
    updateApps();
    m_chart->setHistory(m_monitor.history());
    updateJunk();
    updateSwitches();
    updatePrivacy();
    updateBatteries();
    updateKeepAwake();
}

QWidget* MenuPanel::buildCleanTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    layout->setSpacing(12);

    auto* junk = row(12);
    junk->addWidget(symbolLabel(QStringLiteral("sparkles"), 34, Style::tint(Style::Tint::cyan), tab));
    auto* figure = new QVBoxLayout;
    figure->setSpacing(2);
    m_junkSpinner = new QProgressBar(tab);
    m_junkSpinner->setObjectName(QStringLiteral("junkSpinner"));
    m_junkSpinner->setRange(0, 0);
    m_junkSpinner->setTextVisible(false);
    m_junkSpinner->setFixedSize(60, 8);
    m_junkPending = Style::label(L("正在计算…"), Style::Text::caption, tab, true);
    m_junkValue = new QLabel(tab);
    m_junkValue->setObjectName(QStringLiteral("junkValue"));
    m_junkValue->setTextFormat(Qt::PlainText);
    m_junkValue->setFont(Style::font(26, QFont::DemiBold));
    m_junkCaption = Style::label(L("可放心清理的缓存和日志"), Style::Text::caption, tab, true);
    // The four widgets share one column, and updateJunk shows either the first two (measuring) or
    // the last two (measured). The casts give the braced list a single element type, which the
    // loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(m_junkSpinner), static_cast<QWidget*>(m_junkPending),
                       static_cast<QWidget*>(m_junkValue), static_cast<QWidget*>(m_junkCaption)})
        figure->addWidget(w);
    junk->addLayout(figure);
    junk->addStretch(1);
    auto* clean = new QPushButton(L("去清理"), tab);
    clean->setObjectName(QStringLiteral("cleanButton"));
    clean->setToolTip(L("打开“垃圾与缓存”页，确认每一项的影响后再删除"));
    clean->setCursor(Qt::PointingHandCursor);
    clean->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                        " padding: 5px 14px; }")
                             .arg(Style::accent(palette()).name()));
    junk->addWidget(clean);
    layout->addLayout(junk);
    // A scan starts only when the junk model has none to show, so opening the page again keeps an
    // earlier result.
    connect(clean, &QPushButton::clicked, this, [this] {
        if (!m_shell.junk().scanned())
            m_shell.junk().scan();
        openMain(Page::junk);
    });

    layout->addWidget(new Divider(tab));

    auto* memory = row(6);
    memory->addWidget(Style::label(L("内存占用"), Style::Text::body, tab));
    m_memoryPercent = Style::label(QString(), Style::Text::body, tab, false, QFont::DemiBold);
    m_memoryPercent->setObjectName(QStringLiteral("memoryPercent"));
    m_memoryPressure = Style::label(QString(), Style::Text::caption, tab, true);
    m_memoryPressure->setObjectName(QStringLiteral("memoryPressure"));
    memory->addWidget(m_memoryPercent);
    memory->addWidget(m_memoryPressure);
    memory->addStretch(1);
    QPushButton* all = linkButton(L("全部"), tab);
    connect(all, &QPushButton::clicked, this, [this] { openMain(Page::monitor); });
    memory->addWidget(all);
    layout->addLayout(memory);

    m_apps = new AppMemoryList(appRows, true, 1, tab);
    layout->addWidget(m_apps);
    return tab;
}

QWidget* MenuPanel::buildSystemTab()
{
    auto* tab = new QWidget(this);
    tab->setFont(Style::font(Style::Text::callout));
    auto* layout = new QVBoxLayout(tab);
    layout->setSpacing(12);

    auto* stats = row(0);
    // Adds a value above its caption as one column of the stats row and returns the value label
    // for updateFigures to fill. Every column has stretch 1, so the three share the width evenly.
    // The lambda refers to locals of this method and cannot be kept beyond it.
    auto bigStat = [&](const QString& caption, const QString& name) {
        auto* box = new QWidget(tab);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        auto* value = new QLabel(box);
        value->setObjectName(name);
        value->setTextFormat(Qt::PlainText);
        value->setFont(Style::font(22, QFont::DemiBold));
        value->setAlignment(Qt::AlignHCenter);
        QLabel* label = Style::label(caption, Style::Text::caption, box, true);
        label->setAlignment(Qt::AlignHCenter);
        v->addWidget(value);
        v->addWidget(label);
        stats->addWidget(box, 1);
        return value;
    };
    m_temperature = bigStat(L("CPU 温度"), QStringLiteral("temperature"));
    m_fan = bigStat(L("风扇转速"), QStringLiteral("fan"));
    m_cpu = bigStat(L("CPU 使用率"), QStringLiteral("cpu"));
    layout->addLayout(stats);
    layout->addWidget(new Divider(tab));

    auto* disk = row(6);
    disk->addWidget(symbolLabel(QStringLiteral("internaldrive"), 14, palette().color(QPalette::WindowText), tab));
    m_disk = new QLabel(tab);
    m_disk->setObjectName(QStringLiteral("disk"));
    m_disk->setTextFormat(Qt::PlainText);
    disk->addWidget(m_disk);
    disk->addStretch(1);
    QPushButton* analyse = linkButton(L("磁盘分析"), tab);
    connect(analyse, &QPushButton::clicked, this, [this] { openMain(Page::disk); });
    disk->addWidget(analyse);
    layout->addLayout(disk);

    auto* net = row(0);
    net->addWidget(symbolLabel(QStringLiteral("network"), 14, palette().color(QPalette::WindowText), tab));
    net->addSpacing(6);
    m_up = new QLabel(tab);
    m_up->setObjectName(QStringLiteral("up"));
    m_up->setTextFormat(Qt::PlainText);
    Style::setTextColor(m_up, Style::tint(Style::Tint::blue));
    m_down = new QLabel(tab);
    m_down->setObjectName(QStringLiteral("down"));
    m_down->setTextFormat(Qt::PlainText);
    Style::setTextColor(m_down, Style::tint(Style::Tint::green));
    net->addWidget(m_up);
    net->addWidget(m_down);
    net->addStretch(1);
    QPushButton* speedTest = linkButton(L("网速测试"), tab);
    connect(speedTest, &QPushButton::clicked, this, [this] {
        // The test is started first, so it has been asked for by the time the monitor page opens.
        m_speed.run();
        openMain(Page::monitor);
    });
    net->addWidget(speedTest);
    layout->addLayout(net);

    m_chart = new NetChart(tab);
    m_chart->setLegendVisible(false);
    m_chart->setValueAxisVisible(false);
    m_chart->setFixedHeight(54);
    layout->addWidget(m_chart);

    // The container starts empty; updateBatteries adds and removes its rows and hides it when
    // there are none.
    m_batteries = new QWidget(tab);
    m_batteries->setObjectName(QStringLiteral("batteries"));
    m_batteries->setFont(Style::font(Style::Text::caption));
    auto* batteryList = new QVBoxLayout(m_batteries);
    batteryList->setContentsMargins(0, 0, 0, 0);
    batteryList->setSpacing(4);
    layout->addWidget(m_batteries);

    auto* cards = row(8);
    // Key and symbol must be set before buildPrivacyCard, which names the card after the key and
    // copies it into the click handler. The widget pointers stay null until that call fills them
    // in.
    m_camera = {cameraKey, QStringLiteral("web.camera")};
    m_mic = {micKey, QStringLiteral("mic")};
    cards->addWidget(buildPrivacyCard(m_camera, L("摄像头")), 1);
    cards->addWidget(buildPrivacyCard(m_mic, L("麦克风")), 1);
    layout->addLayout(cards);

    m_keepAwake = buildKeepAwakeRow();
    layout->addWidget(m_keepAwake);

    auto* last = row(6);
    m_floating = new QCheckBox(L("桌面悬浮窗"), tab);
    // This listens to toggled, which setChecked also emits, so updateSwitches has to block signals
    // while it loads the stored value.
    connect(m_floating, &QCheckBox::toggled, this, [](bool on) { defaults().set(floatingKey, on); });
    last->addWidget(m_floating);
    last->addStretch(1);
    QPushButton* hardware = linkButton(L("硬件详情"), tab);
    connect(hardware, &QPushButton::clicked, this, [this] { openMain(Page::hardware); });
    last->addWidget(hardware);
    layout->addLayout(last);
    return tab;
}

// Fills the card's widget pointers and returns the box for the caller's layout to place. Icon and
// status stay blank here, since showPrivacy sets them whenever the watch or a preference changes.
QWidget* MenuPanel::buildPrivacyCard(PrivacyCard& card, const QString& title)
{
    auto* box = new TintedBox(palette().color(QPalette::WindowText), 0.05, 8, m_systemTab);
    box->setObjectName(card.key);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(6);
    auto* head = row(6);
    card.icon = new QLabel(box);
    head->addWidget(card.icon);
    head->addWidget(Style::label(L("{0}监控", title), Style::Text::callout, box));
    head->addStretch(1);
    card.toggle = new Switch(QString(), box);
    card.toggle->setAccessibleName(L("{0}监控", title));
    head->addWidget(card.toggle);
    v->addLayout(head);
    card.status = new ClampedLabel(QString(), 1, box);
    card.status->setFont(Style::font(Style::Text::caption));
    card.status->setObjectName(card.key + QStringLiteral("Status"));
    v->addWidget(card.status);
    // The handler runs long after this call returns, so it takes the key by value.
    const QString key = card.key;
    // Only a change the user makes writes the default; turning it on also asks for
    // permission to notify, every time.
    connect(card.toggle, &Switch::clicked, this, [this, key](bool on) {
        defaults().set(key, on);
        if (on && m_requestPermission)
            m_requestPermission();
    });
    return box;
}

QWidget* MenuPanel::buildKeepAwakeRow()
{
    auto* box = new QWidget(m_systemTab);
    box->setObjectName(QStringLiteral("keepAwake"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    m_keepAwakeIcon = new QLabel(box);
    m_keepAwakeStatus = new QLabel(box);
    m_keepAwakeStatus->setObjectName(QStringLiteral("keepAwakeStatus"));
    m_keepAwakeStatus->setTextFormat(Qt::PlainText);
    line->addWidget(m_keepAwakeIcon);
    line->addWidget(m_keepAwakeStatus);
    line->addStretch(1);
    m_keepAwakeStop = linkButton(L("停止"), box);
    // The call needs no check of its own: updateKeepAwake hides the whole row while keep-awake is
    // not wired, so the button cannot be clicked then.
    connect(m_keepAwakeStop, &QPushButton::clicked, this, [this] { m_places.keepAwake.stop(); });
    line->addWidget(m_keepAwakeStop);
    m_keepAwakeStart = new QToolButton(box);
    m_keepAwakeStart->setText(L("开启"));
    m_keepAwakeStart->setAutoRaise(true);
    // The button has no action of its own, so a plain click opens the menu at once.
    m_keepAwakeStart->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_keepAwakeStart);
    // Limits are in minutes, so one hour is 60; an empty optional means no limit and is passed on
    // to start as it is.
    const std::pair<QString, std::optional<int>> choices[] = {
        {L("30 分钟"), 30}, {L("1 小时"), 60}, {L("2 小时"), 120}, {L("一直"), std::nullopt}};
    for (const auto& [text, minutes] : choices) {
        // Before C++20 a lambda cannot capture a structured binding, so the value is copied into
        // an ordinary variable first.
        const std::optional<int> limit = minutes;
        menu->addAction(text, this, [this, limit] { m_places.keepAwake.start(limit); });
    }
    m_keepAwakeStart->setMenu(menu);
    line->addWidget(m_keepAwakeStart);
    return box;
}

QWidget* MenuPanel::buildFooter()
{
    auto* footer = new QWidget(this);
    auto* line = new QHBoxLayout(footer);
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(4);
    auto* open = new QToolButton(footer);
    open->setIcon(Symbols::icon(QStringLiteral("macwindow")));
    open->setText(L("打开主窗口"));
    open->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    open->setAutoRaise(true);
    open->setCursor(Qt::PointingHandCursor);
    // An empty page asks for the main window without naming a page to go to.
    connect(open, &QToolButton::clicked, this, [this] { openMain(std::nullopt); });
    line->addWidget(open);
    line->addStretch(1);

    // The launcher's place: its button shows once the launcher is wired.
    if (m_places.showLauncher) {
        QToolButton* launcher = footerButton(QStringLiteral("square.grid.3x3.fill"), L("启动台"), footer);
        // The launcher is not a page of the main window, so this bypasses openMain and has to
        // close the popup itself. The callable is tested once, when the footer is built, and a
        // launcher supplied later would get no button.
        connect(launcher, &QToolButton::clicked, this, [this] {
            m_places.showLauncher();
            closePopup();
        });
        line->addWidget(launcher);
    }
    QToolButton* feedback =
        footerButton(QStringLiteral("bubble.left.and.exclamationmark.bubble.right"), L("反馈与建议"), footer);
    connect(feedback, &QToolButton::clicked, this, [this] { openMain(Page::feedback); });
    line->addWidget(feedback);
    QToolButton* settings = footerButton(QStringLiteral("gearshape"), L("设置"), footer);
    connect(settings, &QToolButton::clicked, this, [this] { openMain(Page::settings); });
    line->addWidget(settings);
    QToolButton* quit = footerButton(QStringLiteral("power"), L("退出 Quelda 工具箱"), footer);
    connect(quit, &QToolButton::clicked, this, [this] { m_shell.quit(); });
    line->addWidget(quit);
    return footer;
}

int MenuPanel::shownTab() const
{
    // isHidden tells which tab was switched off even while the panel itself is not on screen;
    // isVisible would be false for both tabs then.
    return m_cleanTab->isHidden() ? 1 : 0;
}

void MenuPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    MonitorShell* shell = &m_shell;
    m_shell.setOpenMainWindow([shell] { shell->openWindow(); });
    // The measurement's result comes back through safeJunkChanged, which runs updateJunk.
    m_shell.refreshJunkSummary();
}

void MenuPanel::openMain(std::optional<Page> page)
{
    // The closure outlives the panel, so it holds the shell, never the panel.
    MonitorShell* shell = &m_shell;
    // Stored before showMain runs, so the way to open the window is already in place during that
    // call.
    m_shell.setOpenMainWindow([shell] { shell->openWindow(); });
    m_shell.showMain(page);
    closePopup();
}

void MenuPanel::closePopup()
{
    // A panel that is itself the window, or sits in an ordinary one, is left open. The close waits
    // for the event loop because the clicked button lives inside the popup, and with the popup as
    // receiver the timer does nothing if it is destroyed first.
    QWidget* popup = window();
    if (popup != this && popup->windowType() == Qt::Popup)
        QTimer::singleShot(0, popup, &QWidget::close);
}

void MenuPanel::updateTab()
{
    // Any stored value other than 0 shows the second tab.
    const bool clean = defaults().integer(tabKey) == 0;
    m_tabs->setValue(clean ? 0 : 1);
    // Both tabs are compared because a widget that has not been shown yet also counts as hidden:
    // with a stored 1 on the first call, only the second comparison notices that something must
    // change. When both already match, no resize is queued.
    if (m_cleanTab->isHidden() != !clean || m_systemTab->isHidden() != clean) {
        m_cleanTab->setVisible(clean);
        m_systemTab->setVisible(!clean);
        // The tabs differ in height, so the popup is fitted to the new one. This waits for the
        // event loop, after the visibility changes have reached the layout. An ordinary window
        // around the panel keeps its size.
        if (isWindow() || window()->windowType() == Qt::Popup)
            QTimer::singleShot(0, window(), &QWidget::adjustSize);
    }
}

void MenuPanel::updateFigures()
{
    const MonitorTexts::Pressure pressure = MonitorTexts::pressureText(m_monitor.pressure());
    m_memoryPercent->setText(
        MonitorTexts::percent(MonitorTexts::memoryFraction(m_monitor.memoryUsed(), m_monitor.memoryTotal())));
    // The percentage takes the colour of the memory pressure, not of the percentage itself, so a
    // high figure under low pressure keeps the low-pressure colour.
    Style::setTextColor(m_memoryPercent, pressure.color);
    m_memoryPressure->setText(L("压力{0}", pressure.text));

    m_temperature->setText(MonitorTexts::temperature(m_monitor.cpuTemperature()));
    m_fan->setText(MonitorTexts::fanShort(m_monitor.fanRPM()));
    m_cpu->setText(MonitorTexts::percent(m_monitor.cpu()));
    m_disk->setText(
        L("可用 {0} / 共 {1}", ByteCount::file(m_monitor.diskFree()), ByteCount::file(m_monitor.diskTotal())));
    m_up->setText(QStringLiteral("↑ ") + fmtRate(m_monitor.netUp()));
    // The row has no spacing of its own, so the leading blanks keep the two rates apart.
    m_down->setText(QStringLiteral("   ↓ ") + fmtRate(m_monitor.netDown()));
    // Only the total is passed here; the list of applications arrives separately through
    // updateApps.
    m_apps->setTotal(m_monitor.memoryTotal());
}

void MenuPanel::updateApps()
{
    m_apps->setApps(m_monitor.apps(), m_monitor.memoryTotal());
}

void MenuPanel::updateJunk()
{
    // An empty optional means not measured yet. A measured 0 is a value, so it replaces the
    // spinner and is shown as a size.
    const std::optional<qint64> junk = m_shell.safeJunk();
    m_junkSpinner->setVisible(!junk);
    m_junkPending->setVisible(!junk);
    m_junkValue->setVisible(bool(junk));
    m_junkCaption->setVisible(bool(junk));
    if (junk)
        m_junkValue->setText(ByteCount::file(*junk));
}

QString MenuPanel::privacyStatus(bool inUse, bool watching, const QString& detail)
{
    // Use takes precedence over the switch, so a device in use is reported even while its watch is
    // off. With the detail "A、B" the text is "使用中：A、B", and with an empty detail just "使用中".
    if (inUse)
        return detail.isEmpty() ? L("使用中") : L("使用中") + L("：{0}", detail);
    return watching ? L("监控中 · 未在使用") : L("已关闭");
}

// The colour depends only on whether the device is in use; the switch affects just the wording.
// The icon is redrawn each time because its colour is part of the pixmap.
void MenuPanel::showPrivacy(PrivacyCard& card, bool inUse, const QString& detail)
{
    const QColor orange = Style::tint(Style::Tint::orange);
    const QColor quiet = Style::secondary(palette());
    card.icon->setPixmap(Symbols::pixmap(card.symbol, 14, inUse ? orange : quiet, devicePixelRatioF()));
    card.status->setText(privacyStatus(inUse, card.toggle->isChecked(), detail));
    Style::setTextColor(card.status, inUse ? orange : quiet);
}

void MenuPanel::updatePrivacy()
{
    // The camera has no detail to give, so its card does not name an application; the microphone's
    // lists those using it.
    showPrivacy(m_camera, m_privacy.cameraOn(), QString());
    showPrivacy(m_mic, m_privacy.micOn(), m_privacy.micApps().join(L("、")));
}

void MenuPanel::updateSwitches()
{
    // The casts to the common base class let the two switches and the check box share one loop.
    for (const auto& [toggle, key] : {std::pair{static_cast<QAbstractButton*>(m_camera.toggle), cameraKey},
                                      std::pair{static_cast<QAbstractButton*>(m_mic.toggle), micKey},
                                      std::pair{static_cast<QAbstractButton*>(m_floating), floatingKey}}) {
        // Without the blocker, setChecked on the floating-window box would emit toggled and write
        // the preference that is just being read.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(defaults().boolValue(key));
    }
}

void MenuPanel::updateBatteries()
{
    // With no battery source the list is empty, which removes the rows and hides the section. At
    // most batteryRows are shown, so six batteries give four rows.
    const QList<PeripheralBattery> items = m_places.batteries ? m_places.batteries.items() : QList<PeripheralBattery>();
    const int shown = int(std::min<qsizetype>(items.size(), batteryRows));
    auto* list = static_cast<QVBoxLayout*>(m_batteries->layout());
    // The current row count is also the index of the first battery without a row: with one row and
    // three batteries, this adds rows for items 1 and 2.
    while (m_batteryRows.size() < shown) {
        auto* r = new BatteryRow(items[m_batteryRows.size()], m_batteries);
        list->addWidget(r);
        m_batteryRows.append(r);
    }
    // Surplus rows go from the end. Deleting a widget also takes it out of its layout, so the list
    // and the layout stay in step.
    while (m_batteryRows.size() > shown)
        delete m_batteryRows.takeLast();
    // Kept rows are matched by position, not by device, so each is given its battery again in case
    // the order or the charge has changed.
    for (int i = 0; i < shown; ++i)
        m_batteryRows[i]->setBattery(items[i]);
    // Without batteries the section and its spacing are gone.
    m_batteries->setVisible(shown > 0);
}

QString MenuPanel::keepAwakeStatus(bool active, const std::optional<QDateTime>& until)
{
    if (!active)
        return L("防休眠");
    if (!until)
        return L("一直保持唤醒");
    // The time follows the language chosen in the application rather than the system's locale.
    // Only the clock time is shown, so an end after midnight carries no date.
    const QLocale locale(Language::english() ? QLocale::English : QLocale::Chinese);
    return L("保持唤醒到 {0}", locale.toString(until->toLocalTime().time(), QLocale::ShortFormat));
}

void MenuPanel::updateKeepAwake()
{
    const MenuPanelPlaces::KeepAwake& awake = m_places.keepAwake;
    // The keep-awake place: the row shows once keep-awake is wired.
    m_keepAwake->setVisible(bool(awake));
    if (!awake)
        return;
    // Callable only after the check above. Exactly one of the stop and start buttons is visible,
    // depending on this value.
    const bool active = awake.active();
    m_keepAwakeIcon->setPixmap(
        Symbols::pixmap(active ? QStringLiteral("cup.and.saucer.fill") : QStringLiteral("cup.and.saucer"), 14,
                        active ? Style::tint(Style::Tint::orange) : Style::secondary(palette()), devicePixelRatioF()));
    // The end time is optional twice over: the callable may be missing, or it may return nothing.
    // Either way an active state reads as having no limit.
    m_keepAwakeStatus->setText(keepAwakeStatus(active, awake.until ? awake.until() : std::nullopt));
    m_keepAwakeStop->setVisible(active);
    m_keepAwakeStart->setVisible(!active);
    // The reason is asked for only while inactive, since the start button is hidden otherwise. A
    // reason disables the button and becomes its tooltip; without one the button is enabled and
    // any earlier tooltip is cleared.
    const std::optional<QString> why = !active && awake.unavailable ? awake.unavailable() : std::nullopt;
    m_keepAwakeStart->setEnabled(!why);
    m_keepAwakeStart->setToolTip(why.value_or(QString()));
}
