#include "DevicesView.h"

#include "Card.h"
#include "DeviceManager.h"
#include "FS.h"
#include "KeyboardCard.h"
#include "Localization.h"
#include "LogitechCard.h"
#include "LogitechManager.h"
#include "MouseCard.h"
#include "PageHeader.h"
#include "PeripheralBatteries.h"
#include "PeripheralBatteryCard.h"
#include "Permissions.h"
#include "PreferenceDomain.h"
#include "ScrollPage.h"
#include "Style.h"
#include "Symbols.h"
#include "TintedBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DevicesView::DevicesView(DeviceManager& dm, LogitechManager& logi, PeripheralBatteries& batteries, Permissions& perms,
                         QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_logi(logi)
    , m_batteries(batteries)
    , m_perms(perms)
{
    const ScrollPage page = ScrollPage::install(this, 20, 14);
    page.layout->addWidget(new PageHeader(
        L("鼠标与键盘"),
        L("按设备单独设置：鼠标连上后自动套用它自己的配置，触控板和其他鼠标不受影响。退出本应用后恢复系统默认。"),
        this));
    m_cards = new QWidget(this);
    m_cards->setObjectName(QStringLiteral("deviceCards"));
    auto* cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(14);
    page.layout->addWidget(m_cards);

    const QString key = QStringLiteral("warnLowBattery");
    auto* warn = new QCheckBox(L("电量低于 20% 时提醒"));
    warn->setObjectName(QStringLiteral("warnLowBattery"));
    warn->setFont(Style::font(Style::Text::callout));
    PreferenceDomain& defaults = Defaults::standard();
    warn->setChecked(!defaults.isBool(key) || defaults.boolValue(key));
    connect(warn, &QCheckBox::toggled, this, [key](bool on) { Defaults::standard().set(key, on); });
    page.layout->addWidget(new PeripheralBatteryCard(m_batteries, Style::Text::callout, warn, this));
    page.layout->addStretch();

    // Changes come in bursts (a refresh of the permissions publishes each kind) and
    // may come from a button of a card about to be rebuilt, so the cards are rebuilt
    // once, from the event loop.
    for (auto signal : {&DeviceManager::devicesChanged, &DeviceManager::canTrackInputChanged})
        connect(&m_dm, signal, this, &DevicesView::scheduleRebuild);
    connect(&m_logi, &LogitechManager::miceChanged, this, &DevicesView::scheduleRebuild);
    connect(&m_perms, &Permissions::statusChanged, this, &DevicesView::scheduleRebuild);
    rebuild();
}

void DevicesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_perms.refresh();
    m_batteries.refresh();
}

QWidget* DevicesView::permissionBanner(const QString& text, int kind)
{
    auto* box = new TintedBox(Style::tint(Style::Tint::orange), 0.12, 8, m_cards);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(10, 10, 10, 10);
    auto* icon = new QLabel(box);
    icon->setPixmap(
        Symbols::pixmap(QStringLiteral("lock.shield"), 16, Style::tint(Style::Tint::orange), devicePixelRatioF()));
    h->addWidget(icon);
    auto* label = Style::label(text, Style::Text::callout, box);
    label->setWordWrap(true);
    h->addWidget(label, 1);
    auto* open = new QPushButton(L("去开启"), box);
    connect(open, &QPushButton::clicked, this, [this, kind] { m_perms.request(Permissions::Kind(kind)); });
    h->addWidget(open);
    auto* relaunch = new QPushButton(L("重新打开"), box);
    connect(relaunch, &QPushButton::clicked, this, [] { FS::relaunch(); });
    h->addWidget(relaunch);
    return box;
}

void DevicesView::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, &DevicesView::rebuild, Qt::QueuedConnection);
}

void DevicesView::rebuild()
{
    m_rebuildPending = false;
    QLayout* cards = m_cards->layout();
    while (QLayoutItem* item = cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_perms.status(Permissions::Kind::accessibility) != Permissions::Status::granted)
        cards->addWidget(permissionBanner(L("滚轮方向、平滑滚动和侧键映射需要“辅助功能”权限。"),
                                          int(Permissions::Kind::accessibility)));
    if (!m_dm.canTrackInput())
        cards->addWidget(permissionBanner(L("同时连接多只鼠标时，需要“输入监控”权限来区分正在用的是哪一只。"),
                                          int(Permissions::Kind::inputMonitoring)));
    QList<InputDevice> mice, keyboards;
    for (const InputDevice& d : m_dm.devices())
        (d.kind == DeviceKind::mouse ? mice : keyboards).append(d);
    if (mice.isEmpty()) {
        auto* none = new Card(L("鼠标"), nullptr, m_cards);
        none->addContent(Style::label(L("没有检测到鼠标"), Style::Text::body, none, true));
        cards->addWidget(none);
    }
    for (const InputDevice& d : mice)
        cards->addWidget(new MouseCard(d, m_dm, m_cards));
    for (const auto& mouse : m_logi.mice())
        cards->addWidget(new LogitechCard(mouse, m_cards));
    for (const InputDevice& d : keyboards)
        cards->addWidget(new KeyboardCard(d, m_dm, m_cards));
}
