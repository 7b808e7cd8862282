#include "ToolTile.h"

#include "ClampedLabel.h"
#include "Style.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ToolTile::ToolTile(Page page, QWidget* parent)
    : RoundedBox(parent)
    , m_page(page)
{
    setFill(Fill::primary, 0.04, 0.08);
    setRadius(10);
    setPressable(true);
    setMinimumHeight(58);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setAccessibleName(Pages::title(page));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);

    auto* badge = new RoundedBox(this);
    badge->setFill(Fill::accent, 0.12);
    badge->setRadius(8);
    badge->setFixedSize(34, 34);
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(badge);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Symbols::pixmap(Pages::icon(page), 18, Style::accent(palette()), devicePixelRatioF()));
    badgeLayout->addWidget(icon);
    row->addWidget(badge, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Longer translations wrap, and the tile grows with them rather than cut them.
    m_title = Style::label(Pages::title(page), Style::Text::body, this, false, QFont::Medium);
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    auto* blurb = new ClampedLabel(Pages::blurb(page), 3, this);
    m_blurb = blurb;
    blurb->setFont(Style::font(Style::Text::caption));
    Style::setTextColor(blurb, Style::secondary(palette()));
    texts->addWidget(blurb);
    row->addLayout(texts, 1);
}
