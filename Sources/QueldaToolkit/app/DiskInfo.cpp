#include "DiskInfo.h"

#include "ByteCount.h"
#include "FS.h"
#include "Localization.h"
#include "Style.h"
#include "Symbols.h"
#include "TrashOpener.h"
#include "VolumeSpace.h"

#include "ProgressLine.h"
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

DiskInfo::Capacity DiskInfo::readHomeVolume()
{
    Capacity c;
    if (const auto space = VolumeSpace::of(FS::home())) {
        c.free = space->available;
        c.total = std::max<qint64>(space->total, 1);
    }
    return c;
}

DiskInfo::DiskInfo(Reader reader, QWidget* parent)
    : QWidget(parent)
    , m_reader(std::move(reader))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    layout->addWidget(Style::label(L("磁盘空间"), Style::Text::caption, this, true));
    m_bar = new ProgressLine(this);
    layout->addWidget(m_bar);
    m_figure = Style::label(QString(), Style::Text::caption, this);
    layout->addWidget(m_figure);
    auto* trash =
        new QPushButton(Symbols::tinted(QStringLiteral("trash"), Style::accent(palette())), L("打开废纸篓"), this);
    trash->setFlat(true);
    trash->setFont(Style::font(Style::Text::caption));
    trash->setCursor(Qt::PointingHandCursor);
    trash->setIconSize(QSize(12, 12));
    trash->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
    Style::setTextColor(trash, Style::accent(palette()));
    connect(trash, &QPushButton::clicked, this, [] { TrashOpener::open(); });
    layout->addWidget(trash, 0, Qt::AlignLeft);

    m_timer = new QTimer(this);
    m_timer->setInterval(10000);
    connect(m_timer, &QTimer::timeout, this, &DiskInfo::refresh);
    m_timer->start();
    refresh();
}

QString DiskInfo::figureText() const
{
    return L("可用 {0} / 共 {1}", ByteCount::file(m_free), ByteCount::file(m_total));
}

void DiskInfo::refresh()
{
    const Capacity c = m_reader ? m_reader() : Capacity{};
    m_free = c.free;
    m_total = c.total;
    const double used = double(m_total - m_free) / double(qMax<qint64>(m_total, 1));
    m_bar->setValue(used);
    m_figure->setText(figureText());
}

void DiskInfo::showEvent(QShowEvent* event)
{
    refresh();
    QWidget::showEvent(event);
}
