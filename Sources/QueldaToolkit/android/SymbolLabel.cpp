#include "SymbolLabel.h"

#include "Style.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

SymbolLabel::SymbolLabel(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(16, 16);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = Style::label(QString(), Style::Text::body, this);
    m_text->setWordWrap(true);
    m_text->setObjectName(QStringLiteral("symbolText"));
    row->addWidget(m_text, 1);
}

void SymbolLabel::set(const QString& symbol, const QString& text, const QColor& color)
{
    m_symbol = symbol;
    m_color = color;
    m_icon->setPixmap(Symbols::pixmap(symbol, 14, color, devicePixelRatioF()));
    m_text->setText(text);
    Style::setTextColor(m_text, color);
}

QString SymbolLabel::text() const
{
    return m_text->text();
}

QWidget* busyIndicator(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("busyIndicator"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 8);
    return bar;
}

QWidget* busyRow(const QString& text, QWidget* parent, QLabel** label)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(busyIndicator(row), 0, Qt::AlignVCenter);
    QLabel* l = Style::label(text, Style::Text::body, row, true);
    line->addWidget(l, 1);
    if (label)
        *label = l;
    return row;
}
