#include "DockBrokenBanner.h"

#include "ListSymbols.h"
#include "Localization.h"
#include "Style.h"
#include "TintedBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool onExternalDisk(const DockCleaner::Tile& tile)
{
    return tile.url.startsWith(QLatin1String("/Volumes/"));
}

QString labels(const QList<DockCleaner::Tile>& tiles)
{
    QStringList names;
    for (const auto& tile : tiles)
        names.append(tile.label);
    return names.join(L("、"));
}

QLabel* plainLabel(QWidget* parent, const QFont& font)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

} // namespace

DockBrokenBanner::DockBrokenBanner(QWidget* parent)
    : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* row = new TintedBox(Style::tint(Style::Tint::orange), 0.1, 8, this);
    m_row = row;
    m_row->setObjectName(QStringLiteral("dockRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(10, 10, 10, 10);
    h->setSpacing(10);
    auto* icon = new QLabel(row);
    const int edge = QFontMetrics(Style::font(Style::Text::title2)).height();
    icon->setPixmap(ListSymbols::pixmap(QStringLiteral("questionmark.app.dashed"), edge,
                                        Style::tint(Style::Tint::orange), devicePixelRatioF()));
    h->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = plainLabel(row, Style::font(Style::Text::callout, QFont::DemiBold));
    m_title->setObjectName(QStringLiteral("dockTitle"));
    m_labels = plainLabel(row, Style::font(Style::Text::caption));
    m_labels->setObjectName(QStringLiteral("dockLabels"));
    m_labels->setWordWrap(true);
    Style::setTextColor(m_labels, Style::secondary(palette()));
    m_external = plainLabel(row, Style::font(Style::Text::caption));
    m_external->setObjectName(QStringLiteral("dockExternal"));
    m_external->setWordWrap(true);
    Style::setTextColor(m_external, Style::secondary(palette()));
    texts->addWidget(m_title);
    texts->addWidget(m_labels);
    texts->addWidget(m_external);
    h->addLayout(texts, 1);
    auto* button = new QPushButton(L("从程序坞移除"), row);
    button->setObjectName(QStringLiteral("dockRemoveButton"));
    connect(button, &QPushButton::clicked, this, &DockBrokenBanner::removeTiles);
    h->addWidget(button);
    stack->addWidget(row);

    m_doneRow = new QWidget(this);
    auto* dh = new QHBoxLayout(m_doneRow);
    dh->setContentsMargins(0, 0, 0, 0);
    dh->setSpacing(4);
    const QColor green = Style::tint(Style::Tint::green);
    auto* check = new QLabel(m_doneRow);
    check->setPixmap(ListSymbols::pixmap(QStringLiteral("checkmark.circle"), 14, green, devicePixelRatioF()));
    dh->addWidget(check);
    m_doneText = plainLabel(m_doneRow, Style::font(Style::Text::callout));
    m_doneText->setObjectName(QStringLiteral("dockDone"));
    Style::setTextColor(m_doneText, green);
    dh->addWidget(m_doneText, 1);
    stack->addWidget(m_doneRow);

    render();
}

QList<DockCleaner::Tile> DockBrokenBanner::removable() const
{
    QList<DockCleaner::Tile> out;
    for (const auto& tile : m_tiles) {
        if (!onExternalDisk(tile))
            out.append(tile);
    }
    return out;
}

QList<DockCleaner::Tile> DockBrokenBanner::external() const
{
    QList<DockCleaner::Tile> out;
    for (const auto& tile : m_tiles) {
        if (onExternalDisk(tile))
            out.append(tile);
    }
    return out;
}

void DockBrokenBanner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reload();
}

void DockBrokenBanner::reload()
{
    m_tiles = DockCleaner::broken();
    render();
}

void DockBrokenBanner::removeTiles()
{
    QSet<QString> paths;
    for (const auto& tile : removable())
        paths.insert(tile.url);
    const int count = DockCleaner::remove(paths);
    m_done = L("已从程序坞移除 {0} 个失效图标", count);
    render();
    // The Dock rewrites its list as it restarts; read it again once it has.
    QTimer::singleShot(1500, this, &DockBrokenBanner::reload);
}

void DockBrokenBanner::render()
{
    const QList<DockCleaner::Tile> list = removable();
    const QList<DockCleaner::Tile> outside = external();
    m_row->setVisible(!list.isEmpty());
    if (!list.isEmpty()) {
        m_title->setText(L("程序坞里有 {0} 个失效图标", list.size()));
        m_labels->setText(L("它们指向的应用已经不在了（显示成问号）：{0}", labels(list)));
        m_external->setVisible(!outside.isEmpty());
        m_external->setText(outside.isEmpty() ? QString() : L("外接磁盘上的 {0} 只是磁盘没连接，不会移除。", labels(outside)));
    }
    m_doneRow->setVisible(list.isEmpty() && m_done.has_value());
    m_doneText->setText(m_done.value_or(QString()));
    // The banner itself stays shown (with nothing in it) so that it notices each
    // time the page brings it on screen.
}
