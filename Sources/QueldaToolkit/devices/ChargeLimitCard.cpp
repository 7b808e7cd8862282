#include "ChargeLimitCard.h"

#include "ChargeLimit.h"
#include "Localization.h"
#include "Style.h"
#include "Switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

ChargeLimitCard::ChargeLimitCard(ChargeLimit& controller, QWidget* parent)
    : Card(L("充电上限（实验功能）"), nullptr, parent)
    , m_c(controller)
{
    auto* about = Style::label(
        L("长期插着电源时，把电量保持在 80% 左右能明显延缓电池老化。达到上限后停止充电（电脑仍由电源供电），低于上限 5% 时恢复充电。"),
        Style::Text::callout, this, true);
    about->setWordWrap(true);
    addContent(about);

    m_controls = new QWidget(this);
    auto* controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);
    m_limitRow = new QWidget(m_controls);
    auto* row = new QHBoxLayout(m_limitRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(Style::label(L("充到"), Style::Text::body, m_limitRow));
    m_slider = new QSlider(Qt::Horizontal, m_limitRow);
    m_slider->setObjectName(QStringLiteral("limitSlider"));
    m_slider->setRange(50, 95);
    m_slider->setSingleStep(5);
    m_slider->setPageStep(5);
    m_slider->setTickInterval(5);
    m_slider->setMaximumWidth(260);
    row->addWidget(m_slider, 1);
    m_value = Style::label(QString(), Style::Text::body, m_limitRow);
    m_value->setObjectName(QStringLiteral("limitValue"));
    Style::setMonospacedDigits(m_value);
    m_value->setFixedWidth(44);
    row->addWidget(m_value);
    m_enabled = new Switch(L("启用"), m_limitRow);
    m_enabled->setObjectName(QStringLiteral("limitEnabled"));
    row->addWidget(m_enabled);
    row->addStretch();
    controls->addWidget(m_limitRow);
    m_uninstall = new QPushButton(L("卸载充电守护程序"), m_controls);
    m_uninstall->setObjectName(QStringLiteral("uninstallButton"));
    Style::setTextColor(m_uninstall, Style::tint(Style::Tint::red));
    controls->addWidget(m_uninstall, 0, Qt::AlignLeft);
    addContent(m_controls);

    m_installForm = new QWidget(this);
    auto* install = new QVBoxLayout(m_installForm);
    install->setContentsMargins(0, 0, 0, 0);
    install->setSpacing(6);
    m_install = new QPushButton(L("安装并启用（需要管理员密码）"), m_installForm);
    m_install->setObjectName(QStringLiteral("installButton"));
    install->addWidget(m_install, 0, Qt::AlignLeft);
    auto* note = Style::label(L("会安装一个以管理员身份运行的小程序来控制充电，可以随时卸载；卸载后恢复正常充电。"),
                              Style::Text::caption, m_installForm, true);
    note->setWordWrap(true);
    install->addWidget(note);
    addContent(m_installForm);

    m_note = Style::label(QString(), Style::Text::caption, this, true);
    m_note->setObjectName(QStringLiteral("limitNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    addContent(m_note);

    m_error = Style::label(QString(), Style::Text::caption, this);
    m_error->setObjectName(QStringLiteral("limitError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    Style::setTextColor(m_error, Style::tint(Style::Tint::red));
    addContent(m_error);

    connect(m_slider, &QSlider::valueChanged, this, &ChargeLimitCard::slide);
    connect(m_enabled, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_syncing)
            m_c.setLimit(on ? 80 : 0);
    });
    connect(m_uninstall, &QPushButton::clicked, this, [this] { m_c.uninstall(); });
    connect(m_install, &QPushButton::clicked, this, [this] { m_c.install(); });
    connect(&m_c, &ChargeLimit::installedChanged, this, &ChargeLimitCard::sync);
    connect(&m_c, &ChargeLimit::limitChanged, this, &ChargeLimitCard::sync);
    connect(&m_c, &ChargeLimit::errorChanged, this, &ChargeLimitCard::sync);
    sync();
}

void ChargeLimitCard::slide(int value)
{
    if (m_syncing)
        return;
    // A drag passes every value between the stops; the limit is always a stop.
    const int stop = std::clamp((value + 2) / 5 * 5, 50, 95);
    m_c.setLimit(stop);
}

void ChargeLimitCard::sync()
{
    m_syncing = true;
    const int shown = std::max(m_c.limit(), 50);
    const auto holder = ChargeLimit::holder();
    m_controls->setVisible(m_c.installed());
    m_installForm->setVisible(!m_c.installed());
    m_limitRow->setVisible(holder != ChargeLimit::Holder::none);
    m_install->setEnabled(holder != ChargeLimit::Holder::none);
    m_install->setToolTip(holder == ChargeLimit::Holder::none ? ChargeLimit::cannotHoldText() : QString());
    QString note;
    if (holder == ChargeLimit::Holder::none) {
        note = ChargeLimit::cannotHoldText();
    } else if (holder == ChargeLimit::Holder::threshold && m_c.installed()) {
        // The helper hands a new limit to the firmware at its next pass.
        const auto level = ChargeLimit::firmwareLevel();
        const int wanted = m_c.limit() > 0 ? m_c.limit() : 100;
        if (level && *level != wanted)
            note = L("电池固件现在保持的上限是 {0}%，新的设置会在一分钟内交给它。", *level);
    }
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    m_slider->setValue(shown);
    m_value->setText(QString::number(shown) + u'%');
    m_enabled->setChecked(m_c.limit() > 0);
    m_error->setText(m_c.errorText());
    m_error->setVisible(m_c.error().has_value());
    m_syncing = false;
}

bool ChargeLimitCard::showsControls() const
{
    return !m_controls->isHidden();
}

bool ChargeLimitCard::showsLimit() const
{
    return !m_controls->isHidden() && !m_limitRow->isHidden();
}

QString ChargeLimitCard::noteText() const
{
    return m_note->isHidden() ? QString() : m_note->text();
}

int ChargeLimitCard::sliderValue() const
{
    return m_slider->value();
}

QString ChargeLimitCard::valueText() const
{
    return m_value->text();
}

bool ChargeLimitCard::enabledSwitchOn() const
{
    return m_enabled->isChecked();
}

QString ChargeLimitCard::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}
