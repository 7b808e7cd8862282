/*
 * Shows one application's figures in child widgets over a bar the row paints itself. New figures
 * and new totals both go through setUsage(), which stores them, refills the labels and asks for a
 * repaint; the bar is worked out from the stored values while painting. Pointer events and
 * setUsage() both settle the quit button's visibility through quitShown().
 */
#include "AppMemoryRow.h"

#include "ByteCount.h"
#include "ClampedLabel.h"
#include "Localization.h"
#include "Pools.h"
#include "Style.h"
#include "Symbols.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QThreadPool>

#include <algorithm>
#include <limits>

AppMemoryRow::AppMemoryRow(const AppUsage& usage, quint64 total, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_compact(compact)
{
    auto* row = new QHBoxLayout(this);
    const int vertical = compact ? 3 : 4;
    row->setContentsMargins(6, vertical, 6, vertical);
    row->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(compact ? 20 : 24, compact ? 20 : 24);
    m_name = new ClampedLabel(QString(), 1, this);
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_quit = new QPushButton(L("退出"), this);
    m_quit->setToolTip(L("正常退出该应用（有未保存的内容时应用会先询问）"));
    m_quit->setFont(Style::font(Style::Text::caption));
    m_quit->setCursor(Qt::PointingHandCursor);
    m_quit->hide();
    m_bytes = new QLabel(this);
    m_bytes->setTextFormat(Qt::PlainText);
    Style::setTextColor(m_bytes, Style::secondary(palette()));
    row->addWidget(m_icon);
    // Centred on the icon: the name draws its line at its top.
    row->addWidget(m_name, 1, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(m_quit);
    row->addWidget(m_bytes);
    connect(m_quit, &QPushButton::clicked, this, &AppMemoryRow::quit);
    // Last, because it fills the labels and the button made above.
    setUsage(usage, total);
}

void AppMemoryRow::setUsage(const AppUsage& usage, quint64 total)
{
    m_usage = usage;
    m_total = total;
    // Resolving a theme icon walks the theme's folders: only when the icon changes.
    if (!m_iconShown || *m_iconShown != usage.app.icon) {
        m_iconShown = usage.app.icon;
        const int side = m_compact ? 20 : 24;
        m_icon->setPixmap(Symbols::appIcon(usage.app.icon).pixmap(QSize(side, side), devicePixelRatioF()));
    }
    m_name->setText(usage.name());
    // Capped before the signed conversion, where a larger amount would turn negative.
    const quint64 shown = std::min<quint64>(usage.bytes, quint64(std::numeric_limits<qint64>::max()));
    m_bytes->setText(ByteCount::memory(qint64(shown)));
    // The row can pass to another application while the pointer rests on it, so the button is
    // decided anew.
    m_quit->setVisible(quitShown());
    update();
}

double AppMemoryRow::barFraction(quint64 bytes, quint64 total)
{
    // With a total of 16, 4 bytes give 0.5, and 8 or more give 1. A total of 0 counts as 1, which
    // avoids dividing by zero.
    return std::min(2.0 * double(bytes) / double(std::max<quint64>(total, 1)), 1.0);
}

QRectF AppMemoryRow::barRect() const
{
    return QRectF(0, 0, barFraction(m_usage.bytes, m_total) * width(), height());
}

QString AppMemoryRow::nameText() const
{
    return m_name->text();
}

QString AppMemoryRow::bytesText() const
{
    return m_bytes->text();
}

bool AppMemoryRow::quitShown() const
{
    // The row of this very process offers no quit button, even under the pointer.
    return m_hovering && m_usage.app.pid != qint32(QCoreApplication::applicationPid());
}

void AppMemoryRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Style::accent(palette());
    fill.setAlphaF(0.12f);
    QPainterPath bar;
    bar.addRoundedRect(barRect(), 5, 5);
    p.fillPath(bar, fill);
}

void AppMemoryRow::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void AppMemoryRow::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void AppMemoryRow::setHovering(bool hovering)
{
    m_hovering = hovering;
    m_quit->setVisible(quitShown());
}

void AppMemoryRow::quit()
{
    // Copied, so the task does not touch the row, which the list may delete before the task runs.
    const qint32 pid = m_usage.app.pid;
    const quint64 start = m_usage.app.start;
    // Asking the window manager is a round trip to the X server: off the main thread.
    Pools::tasks().start([pid, start] { RunningAppList::system()->terminate(pid, start); });
}
