/*
 * Shows the live monitor's readings in a small painted card. The constructor builds the labels and
 * ties SystemMonitor::changed to refresh(), which rewrites them all from the monitor's current
 * values, so the view keeps no readings of its own. The text getters read the labels back and
 * therefore report what the last refresh displayed. User actions leave through two routes: the
 * callback given at construction, and the "showFloating" preference.
 */
#include "FloatingView.h"

#include "Localization.h"
#include "MonitorTexts.h"
#include "PreferenceDomain.h"
#include "SpeedTest.h"
#include "Style.h"
#include "SystemMonitor.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Stacks a small caption over a large value and returns just the value label, the part that
// changes later. The box owns both labels and belongs to `parent`, so the caller must not delete
// the result.
QLabel* figure(const QString& label, QLayout* into, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* caption = new QLabel(label, box);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(Style::font(9, QFont::Normal));
    Style::setTextColor(caption, Style::secondary(caption->palette()));
    auto* value = new QLabel(box);
    value->setTextFormat(Qt::PlainText);
    value->setFont(Style::font(15, QFont::DemiBold));
    v->addWidget(caption);
    v->addWidget(value);
    into->addWidget(box);
    return value;
}

QLabel* rate(const QColor& color, QLayout* into, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Style::font(11, QFont::Medium));
    Style::setTextColor(label, color);
    into->addWidget(label);
    return label;
}

} // namespace

FloatingView::FloatingView(SystemMonitor& monitor, std::function<void()> openMain, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor)
    , m_openMain(std::move(openMain))
{
    // The width is fixed so that changing digits cannot resize the card; with margins of 12 on
    // both sides, 186 of the 210 remain for the figures.
    setFixedWidth(viewWidth);
    setToolTip(L("可拖动；右键可打开主窗口或关闭悬浮窗"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 9, 12, 9);
    column->setSpacing(5);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    m_cpu = figure(QStringLiteral("CPU"), figures, this);
    m_memory = figure(L("内存"), figures, this);
    m_temperature = figure(L("温度"), figures, this);
    figures->addStretch(1);
    column->addLayout(figures);
    auto* rates = new QHBoxLayout;
    rates->setSpacing(10);
    m_up = rate(Style::tint(Style::Tint::blue), rates, this);
    m_down = rate(Style::tint(Style::Tint::green), rates, this);
    rates->addStretch(1);
    column->addLayout(rates);

    connect(&m_monitor, &SystemMonitor::changed, this, &FloatingView::refresh);
    // The signal reports later changes, so the first values are fetched here. This must follow the
    // creation of all five labels, which refresh() uses unchecked, and it gives them text before
    // FloatingPanel fixes the window to its size hint.
    refresh();
}

void FloatingView::refresh()
{
    m_cpu->setText(MonitorTexts::percent(m_monitor.cpu()));
    m_memory->setText(
        MonitorTexts::percent(MonitorTexts::memoryFraction(m_monitor.memoryUsed(), m_monitor.memoryTotal())));
    const MonitorTexts::Pressure pressure = MonitorTexts::pressureText(m_monitor.pressure());
    // Set on each refresh so that a warning colour goes away once pressure is normal again. The
    // normal colour comes from the view's palette, because the label's own may still hold the
    // warning colour.
    Style::setTextColor(m_memory, pressure.normal ? palette().color(QPalette::WindowText) : pressure.color);
    m_temperature->setText(MonitorTexts::temperature(m_monitor.cpuTemperature(), "%.0f°"));
    m_up->setText(QStringLiteral("↑ ") + fmtRate(m_monitor.netUp()));
    m_down->setText(QStringLiteral("↓ ") + fmtRate(m_monitor.netDown()));
}

QString FloatingView::cpuText() const
{
    return m_cpu->text();
}
QString FloatingView::memoryText() const
{
    return m_memory->text();
}
QColor FloatingView::memoryColor() const
{
    return m_memory->palette().color(QPalette::WindowText);
}
QString FloatingView::temperatureText() const
{
    return m_temperature->text();
}
QString FloatingView::upText() const
{
    return m_up->text();
}
QString FloatingView::downText() const
{
    return m_down->text();
}

void FloatingView::openMainWindow()
{
    // Calling an empty std::function would throw, so a view built without a callback ignores the
    // action.
    if (m_openMain)
        m_openMain();
}

void FloatingView::closeWindow()
{
    // Writes the preference and leaves the window alone; it disappears when FloatingPanel::sync()
    // next reads the value.
    Defaults::standard().set(QStringLiteral("showFloating"), false);
}

void FloatingView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The blur material of the original becomes the window colour, nearly opaque,
    // so the figures stay readable over any background.
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.94f);
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the border whole: at
    // width 210 the path runs from 0.5 to 209.5 and the stroke covers 0 to 210.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    p.fillPath(shape, fill);
    p.setPen(QPen(Style::primary(palette(), 0.1), 1));
    p.drawPath(shape);
}

void FloatingView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(L("打开主窗口"), this, &FloatingView::openMainWindow);
    menu.addAction(L("关闭悬浮窗"), this, &FloatingView::closeWindow);
    // exec() blocks until the menu closes, which is what allows the menu to live on the stack.
    menu.exec(event->globalPos());
}
