#include "StatTile.h"

#include "ClampedLabel.h"
#include "Style.h"

#include <QLabel>
#include <QVBoxLayout>

StatTile::StatTile(const QString& title, const QString& value, const QString& detail, const QColor& color,
                   QWidget* parent)
    : RoundedBox(parent)
{
    setFill(Fill::control);
    setRadius(10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(4);
    m_title = Style::label(title, Style::Text::caption, this, true);
    m_value = new QLabel(value, this);
    m_value->setTextFormat(Qt::PlainText);
    m_value->setFont(Style::font(26, QFont::DemiBold));
    // A longer translation of the detail takes a second line rather than an ellipsis.
    m_detail = new ClampedLabel(detail, 2, this);
    m_detail->setFont(Style::font(Style::Text::caption));
    Style::setTextColor(m_detail, Style::secondary(palette()));
    layout->addWidget(m_title);
    layout->addWidget(m_value);
    layout->addWidget(m_detail);
    layout->addStretch(1);
    // Tiles in a row take the row's height, the tallest tile's, their texts at the top.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setColor(color);
}

QString StatTile::title() const
{
    return m_title->text();
}
QString StatTile::value() const
{
    return m_value->text();
}
QString StatTile::detail() const
{
    return m_detail->text();
}

void StatTile::setTitle(const QString& title)
{
    m_title->setText(title);
}
void StatTile::setValue(const QString& value)
{
    m_value->setText(value);
}
void StatTile::setDetail(const QString& detail)
{
    m_detail->setText(detail);
}

void StatTile::setColor(const QColor& color)
{
    m_color = color;
    Style::setTextColor(m_value, color);
}
