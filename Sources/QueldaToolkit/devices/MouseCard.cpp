#include "MouseCard.h"

#include "DeviceManager.h"
#include "Localization.h"
#include "Style.h"
#include "WhyCaption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Slider positions are whole steps: 0.05 for the speed, 0.1 for the scroll speed.
constexpr int speedSteps = 20;
constexpr int scrollSteps = 10;

int position(double value, int stepsPerUnit, const QSlider* slider)
{
    const double p = std::round(value * stepsPerUnit);
    return std::isfinite(p) ? int(std::clamp(p, double(slider->minimum()), double(slider->maximum())))
                            : slider->minimum();
}

QLabel* rowLabel(const QString& text, QWidget* parent)
{
    return Style::label(text, Style::Text::body, parent);
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = Style::label(text, Style::Text::caption, parent, true);
    label->setWordWrap(true);
    return label;
}

// Why the desktop cannot carry out an action a button may be given.
QString actionUnavailable(ButtonAction action)
{
    return action == ButtonAction::appWindows ? L("这个桌面没有“应用程序窗口”视图：只有 KDE Plasma 的 KWin 有。")
                                              : L("这个桌面打不开调度中心：需要 GNOME 的概览键或 KDE Plasma 的 KWin。");
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

MouseCard::MouseCard(const InputDevice& device, DeviceManager& dm, QWidget* parent)
    : ProfileCard(device.name, parent)
    , m_device(device)
    , m_dm(dm)
{
    auto* subtitle = Style::label(device.isAppleMouse() ? L("Apple 鼠标") : L("外接鼠标 · {0}", device.transport),
                                  Style::Text::caption, this, true);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    addContent(subtitle);

    m_settings = new QWidget(this);
    m_settings->setObjectName(QStringLiteral("settings"));
    auto* grid = new QGridLayout(m_settings);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);
    addContent(m_settings);
    int row = 0;
    auto addRow = [&](QWidget* label, QWidget* control) {
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(control, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    };

    m_acceleration = new QCheckBox(L("开启（快速移动时指针走得更远）"), m_settings);
    m_acceleration->setObjectName(QStringLiteral("acceleration"));
    connect(m_acceleration, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](MouseProfile& p) { p.acceleration = on; }); });
    addRow(rowLabel(L("鼠标加速"), m_settings), m_acceleration);

    m_speedRow = new QWidget(m_settings);
    auto* speedColumn = new QVBoxLayout(m_speedRow);
    speedColumn->setContentsMargins(0, 0, 0, 0);
    speedColumn->setSpacing(2);
    speedColumn->addWidget(slider(&m_speed, &m_speedValue, 0, 6 * speedSteps));
    m_speed->setObjectName(QStringLiteral("speed"));
    m_speedValue->setObjectName(QStringLiteral("speedValue"));
    speedColumn->addWidget(note(L("系统设置里的滑块最高是 3，这里可以调到 6，只影响这只鼠标。"), m_speedRow));
    connect(m_speed, &QSlider::valueChanged, this,
            [this](int p) { edit([p](MouseProfile& profile) { profile.speed = double(p) / speedSteps; }); });
    m_speedLabel = rowLabel(L("指针速度"), m_settings);
    grid->addWidget(m_speedLabel, row, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_speedRow, row, 1);
    ++row;
    m_linearNote =
        note(L("关闭加速后指针按鼠标移动的距离等比例移动，速度由鼠标自身的 DPI 决定（用鼠标上的 DPI 键调整）。"),
             m_settings);
    m_linearNote->setObjectName(QStringLiteral("linearNote"));
    grid->addWidget(m_linearNote, row++, 1);
    switch (m_dm.pointerReach()) {
    case PointerMirror::Reach::none: {
        // Under Wayland outside GNOME nothing takes the pointer settings. The reason
        // is written under them too: a tooltip reaches only whoever hovers.
        const QString why = L("这个桌面上本应用改不了指针速度和加速：只有 GNOME 或 X11 桌面能设置。");
        for (QWidget* w : {static_cast<QWidget*>(m_acceleration), static_cast<QWidget*>(m_speed)}) {
            w->setEnabled(false);
            w->setToolTip(why);
        }
        QLabel* whyNote = note(why, m_settings);
        whyNote->setObjectName(QStringLiteral("pointerUnavailable"));
        grid->addWidget(whyNote, row++, 1);
        break;
    }
    case PointerMirror::Reach::everyMouse:
        m_reachNote = note(L("GNOME 的指针速度和加速对所有鼠标生效。"), m_settings);
        m_reachNote->setObjectName(QStringLiteral("reachNote"));
        grid->addWidget(m_reachNote, row++, 1);
        break;
    case PointerMirror::Reach::eachMouse: break;
    }

    if (device.isAppleMouse()) {
        auto* touch = note(L("妙控鼠标是触控式滚动，滚动和按键设置不适用。"), m_settings);
        touch->setObjectName(QStringLiteral("touchNote"));
        grid->addWidget(touch, row++, 1);
    } else {
        grid->addWidget(divider(m_settings), row++, 0, 1, 2);
        m_reverse = new QCheckBox(L("反转（滚轮用传统方向，触控板仍是自然滚动）"), m_settings);
        m_reverse->setObjectName(QStringLiteral("reverseScroll"));
        connect(m_reverse, &QCheckBox::toggled, this,
                [this](bool on) { edit([on](MouseProfile& p) { p.reverseScroll = on; }); });
        addRow(rowLabel(L("滚动方向"), m_settings), m_reverse);
        m_smooth = new QCheckBox(L("开启（滚轮不再一格一格跳）"), m_settings);
        m_smooth->setObjectName(QStringLiteral("smoothScroll"));
        connect(m_smooth, &QCheckBox::toggled, this,
                [this](bool on) { edit([on](MouseProfile& p) { p.smoothScroll = on; }); });
        addRow(rowLabel(L("平滑滚动"), m_settings), m_smooth);
        QWidget* scrollRow = slider(&m_scrollSpeed, &m_scrollSpeedValue, 5, 4 * scrollSteps);
        m_scrollSpeed->setObjectName(QStringLiteral("scrollSpeed"));
        m_scrollSpeedValue->setObjectName(QStringLiteral("scrollSpeedValue"));
        connect(m_scrollSpeed, &QSlider::valueChanged, this,
                [this](int p) { edit([p](MouseProfile& profile) { profile.scrollSpeed = double(p) / scrollSteps; }); });
        grid->addWidget(rowLabel(L("滚动速度"), m_settings), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(scrollRow, row++, 1);
        grid->addWidget(divider(m_settings), row++, 0, 1, 2);
        addRow(rowLabel(L("侧键（后）"), m_settings), actionPicker(&MouseProfile::back));
        addRow(rowLabel(L("侧键（前）"), m_settings), actionPicker(&MouseProfile::forward));
        addRow(rowLabel(L("中键"), m_settings), actionPicker(&MouseProfile::middle));
        // The three pickers offer the same actions: one caption says why some are disabled.
        QList<WhyCaption::Item> reasons;
        for (const ButtonAction action : ButtonActions::allCases()) {
            if (!m_dm.actionAvailable(action))
                reasons.append({QString(), actionUnavailable(action)});
        }
        auto* actionsWhy = new WhyCaption(m_settings);
        actionsWhy->setObjectName(QStringLiteral("actionsUnavailable"));
        actionsWhy->setItems(reasons);
        grid->addWidget(actionsWhy, row++, 1);
    }

    connect(&m_dm, &DeviceManager::mouseProfilesChanged, this, &MouseCard::sync);
    sync();
}

QWidget* MouseCard::slider(QSlider** slider, QLabel** value, int minimum, int maximum)
{
    auto* row = new QWidget(m_settings);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    *slider = new QSlider(Qt::Horizontal, row);
    (*slider)->setRange(minimum, maximum);
    (*slider)->setSingleStep(1);
    (*slider)->setPageStep(1);
    (*slider)->setMinimumWidth(200);
    (*slider)->setMaximumWidth(320);
    *value = Style::label(QString(), Style::Text::body, row);
    Style::setMonospacedDigits(*value);
    (*value)->setFixedWidth(56);
    (*value)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->addWidget(*slider, 10, Qt::AlignVCenter);
    line->addWidget(*value, 0, Qt::AlignVCenter);
    line->addStretch(1);
    return row;
}

QComboBox* MouseCard::actionPicker(ButtonAction MouseProfile::*field)
{
    auto* picker = new QComboBox(m_settings);
    picker->setMaximumWidth(240);
    for (const ButtonAction action : ButtonActions::allCases())
        picker->addItem(ButtonActions::title(action), int(action));
    // An action the desktop cannot carry out is offered, disabled, with the reason.
    auto* model = qobject_cast<QStandardItemModel*>(picker->model());
    for (int i = 0; model && i < picker->count(); ++i) {
        const auto action = ButtonAction(picker->itemData(i).toInt());
        if (m_dm.actionAvailable(action))
            continue;
        model->item(i)->setEnabled(false);
        model->item(i)->setToolTip(actionUnavailable(action));
    }
    connect(picker, &QComboBox::currentIndexChanged, this, [this, picker, field](int index) {
        if (index < 0)
            return;
        const auto action = ButtonAction(picker->itemData(index).toInt());
        edit([field, action](MouseProfile& p) { p.*field = action; });
    });
    m_pickers.append({picker, field});
    return picker;
}

void MouseCard::setCustomized(bool on)
{
    edit([on](MouseProfile& p) { p.enabled = on; });
}

void MouseCard::edit(const std::function<void(MouseProfile&)>& change)
{
    if (m_syncing)
        return;
    MouseProfile profile = m_dm.profile(m_device);
    change(profile);
    m_dm.setMouseProfile(m_device.id, profile);
}

void MouseCard::sync()
{
    m_syncing = true;
    const MouseProfile p = m_dm.profile(m_device);
    showCustomized(p.enabled);
    m_settings->setVisible(p.enabled);
    m_acceleration->setChecked(p.acceleration);
    m_speedLabel->setVisible(p.acceleration);
    m_speedRow->setVisible(p.acceleration);
    m_linearNote->setVisible(!p.acceleration);
    // A slider being dragged keeps its place; the value text follows the profile.
    if (!m_speed->isSliderDown())
        m_speed->setValue(position(p.speed, speedSteps, m_speed));
    m_speedValue->setText(QString::asprintf("%.2f", p.speed));
    if (m_reverse) {
        m_reverse->setChecked(p.reverseScroll);
        m_smooth->setChecked(p.smoothScroll);
        if (!m_scrollSpeed->isSliderDown())
            m_scrollSpeed->setValue(position(p.scrollSpeed, scrollSteps, m_scrollSpeed));
        m_scrollSpeedValue->setText(QString::asprintf("%.1f×", p.scrollSpeed));
    }
    for (const auto& [picker, field] : std::as_const(m_pickers))
        picker->setCurrentIndex(picker->findData(int(p.*field)));
    m_syncing = false;
}
