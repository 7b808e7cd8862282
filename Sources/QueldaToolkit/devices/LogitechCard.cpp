/*
 * Shows one mouse's hardware state and turns slider, rate and refresh actions into coroutines on
 * the mouse. The mouse's changed signal runs sync, which sets the widgets from the mouse's fields;
 * user choices go out through spawn and show up once the mouse holds new values. A DPI drag is the
 * exception: its position stays in m_dpiDraft, shown in place of the mouse's value, until
 * commitDpi sends it. The m_syncing flag keeps sync's own slider moves from counting as choices.
 */
#include "LogitechCard.h"

#include "Localization.h"
#include "LogitechMouse.h"
#include "SegmentedPicker.h"
#include "Style.h"
#include "Symbols.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString cardTitle(const LogitechMouse& mouse)
{
    return L("{0} · 罗技硬件设置", mouse.name());
}

QLabel* valueLabel(QWidget* parent)
{
    auto* label = Style::label(QString(), Style::Text::body, parent);
    Style::setMonospacedDigits(label);
    return label;
}

} // namespace

// The base class is initialized first, so the title is read from the mouse before the pointer is
// moved into m_mouse.
LogitechCard::LogitechCard(std::shared_ptr<LogitechMouse> mouse, QWidget* parent)
    : Card(cardTitle(*mouse), nullptr, parent)
    , m_mouse(std::move(mouse))
{
    auto* refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("refresh"));
    refresh->setAutoRaise(true);
    refresh->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise")));
    // Not awaited: the click returns at once, and the new readings arrive through the changed
    // signal connected below.
    connect(refresh, &QToolButton::clicked, this, [this] { spawn(m_mouse->refresh()); });
    setTrailing(refresh);

    m_asleepText = Style::label(L("鼠标处于休眠状态，晃动一下鼠标后点右上角刷新。"), Style::Text::callout, this, true);
    m_asleepText->setObjectName(QStringLiteral("asleepText"));
    m_asleepText->setWordWrap(true);
    addContent(m_asleepText);

    m_awake = new QWidget(this);
    auto* awake = new QVBoxLayout(m_awake);
    awake->setContentsMargins(0, 0, 0, 0);
    awake->setSpacing(8);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(10);
    awake->addLayout(m_grid);

    m_batteryLabel = Style::label(L("电量"), Style::Text::body, m_awake);
    m_batteryValue = valueLabel(m_awake);
    m_batteryValue->setObjectName(QStringLiteral("batteryValue"));
    m_grid->addWidget(m_batteryLabel, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->addWidget(m_batteryValue, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);

    m_dpiLabel = Style::label(L("DPI"), Style::Text::body, m_awake);
    m_dpiRow = new QWidget(m_awake);
    auto* dpiLine = new QHBoxLayout(m_dpiRow);
    dpiLine->setContentsMargins(0, 0, 0, 0);
    dpiLine->setSpacing(8);
    m_slider = new QSlider(Qt::Horizontal, m_dpiRow);
    m_slider->setObjectName(QStringLiteral("dpiSlider"));
    // Slider positions are indices into the mouse's list of resolutions, not DPI values, so a step
    // of one goes to the next resolution offered.
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setMaximumWidth(320);
    m_slider->setMinimumWidth(200);
    m_slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_dpiNumber = valueLabel(m_dpiRow);
    m_dpiNumber->setObjectName(QStringLiteral("dpiNumber"));
    m_dpiNumber->setFixedWidth(60);
    m_dpiNumber->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The slider takes what the row offers up to its maximum; the rest stays empty.
    dpiLine->addWidget(m_slider, 10, Qt::AlignVCenter);
    dpiLine->addWidget(m_dpiNumber, 0, Qt::AlignVCenter);
    dpiLine->addStretch(1);
    m_grid->addWidget(m_dpiLabel, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->addWidget(m_dpiRow, 1, 1, Qt::AlignVCenter);
    m_grid->setColumnStretch(1, 1);
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        if (m_syncing)
            return;
        draft(position);
        // A click on the groove or a key moves the slider without a drag: that is a
        // choice made at once.
        if (!m_slider->isSliderDown())
            commitDpi();
    });
    // A drag is sent once, on release, rather than at each position passed. If the handle was
    // pressed but not moved there is no draft, and commitDpi returns without sending.
    connect(m_slider, &QSlider::sliderReleased, this, &LogitechCard::commitDpi);

    m_rateLabel = Style::label(L("回报率"), Style::Text::body, m_awake);
    m_grid->addWidget(m_rateLabel, 2, 0, Qt::AlignLeft | Qt::AlignVCenter);

    auto* caption = Style::label(L("修改后鼠标会切换为“由电脑控制”模式；鼠标重新连接时本应用会自动恢复你的设置。"),
                                 Style::Text::caption, m_awake, true);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setWordWrap(true);
    awake->addWidget(caption);
    addContent(m_awake);

    connect(m_mouse.get(), &LogitechMouse::changed, this, &LogitechCard::sync);
    sync();
}

void LogitechCard::sync()
{
    m_syncing = true;
    const LogitechMouse& mouse = *m_mouse;
    const bool asleep = mouse.asleep();
    setTitle(cardTitle(mouse));
    m_asleepText->setVisible(asleep);
    m_awake->setVisible(!asleep);

    const auto battery = mouse.battery();
    m_batteryLabel->setVisible(battery.has_value());
    m_batteryValue->setVisible(battery.has_value());
    if (battery)
        m_batteryValue->setText(mouse.charging() ? L("{0}%（充电中）", *battery) : QString::number(*battery) + u'%');

    const QList<int> choices = mouse.dpiChoices();
    const auto dpi = mouse.dpi();
    // Both are needed: without the list a position has no meaning, and without a current value
    // there is nothing to show.
    const bool showDpi = dpi && !choices.isEmpty();
    m_dpiLabel->setVisible(showDpi);
    m_dpiRow->setVisible(showDpi);
    if (showDpi) {
        // The upper end is at least 1 even for a single resolution, so position 1 can then exist
        // with only choices[0] behind it; that is why positions are capped with qMin wherever they
        // index the list.
        m_slider->setRange(0, qMax(1, int(choices.size()) - 1));
        // A draft wins over the mouse's value, so a periodic refresh during a drag does not pull
        // the handle away. A current DPI that is not in the list gives index -1, which puts the
        // handle at 0 while the number still shows the true value.
        m_slider->setValue(m_dpiDraft ? *m_dpiDraft : qMax(0, int(choices.indexOf(*dpi))));
        const int shown = m_dpiDraft ? choices[qMin(*m_dpiDraft, int(choices.size()) - 1)] : *dpi;
        m_dpiNumber->setText(QString::number(shown));
    }

    syncRates();
    m_syncing = false;
}

void LogitechCard::syncRates()
{
    const QList<int> rates = m_mouse->rateChoices();
    const auto current = m_mouse->reportRate();
    // With fewer than two rates there is nothing to choose, so the whole row is hidden.
    const bool show = current && rates.size() >= 2;
    m_rateLabel->setVisible(show);
    // The picker is rebuilt only when the list of rates differs from the one it was made for;
    // other syncs just move its selection. On the first pass m_rates is null, and deleting null
    // does nothing.
    if (show && rates != m_shownRates) {
        delete m_rates;
        QList<SegmentedPicker::Option> options;
        for (int rate : rates)
            options.append({QString::number(rate) + QStringLiteral(" Hz"), rate});
        m_rates = new SegmentedPicker(QString(), options, 420, m_awake);
        m_rates->setObjectName(QStringLiteral("rateSegments"));
        m_grid->addWidget(m_rates, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
        connect(m_rates, &SegmentedPicker::chosen, this, [this](qint64 rate) {
            spawn(m_mouse->setRate(int(rate)));
            // The selection follows the rate the mouse reports back, not the click.
            sync();
        });
        m_shownRates = rates;
    }
    if (m_rates) {
        m_rates->setVisible(show);
        if (show)
            m_rates->setValue(*current);
    }
}

void LogitechCard::draft(int position)
{
    // Updates only the draft and the number beside the slider; nothing is sent to the mouse here.
    m_dpiDraft = position;
    const QList<int> choices = m_mouse->dpiChoices();
    if (!choices.isEmpty())
        m_dpiNumber->setText(QString::number(choices[qMin(position, int(choices.size()) - 1)]));
}

void LogitechCard::commitDpi()
{
    if (!m_dpiDraft)
        return;
    const QList<int> choices = m_mouse->dpiChoices();
    const int position = *m_dpiDraft;
    // Cleared before setDPI starts, so a changed signal raised while it runs shows the mouse's own
    // value again instead of the old draft.
    m_dpiDraft.reset();
    if (!choices.isEmpty())
        spawn(m_mouse->setDPI(choices[qMin(position, int(choices.size()) - 1)]));
    // Back to following the mouse, which reads the resolution back when it is done.
    sync();
}
