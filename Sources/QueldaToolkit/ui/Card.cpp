#include "Card.h"

#include "Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

Card::Card(const QString& title, QWidget* trailing, QWidget* parent)
    : RoundedBox(parent)
{
    setFill(Fill::control);
    setRadius(10);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 14, 14, 14);
    outer->setSpacing(10);
    m_heading = new QHBoxLayout;
    m_heading->setContentsMargins(0, 0, 0, 0);
    m_title = Style::label(title, Style::Text::headline, this);
    m_heading->addWidget(m_title, 0, Qt::AlignVCenter);
    m_heading->addStretch(1);
    outer->addLayout(m_heading);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(8);
    outer->addLayout(m_content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setTrailing(trailing);
}

QString Card::title() const
{
    return m_title->text();
}

void Card::setTitle(const QString& title)
{
    m_title->setText(title);
}

void Card::setTrailing(QWidget* trailing)
{
    if (m_trailing == trailing)
        return;
    if (m_trailing) {
        m_heading->removeWidget(m_trailing);
        m_trailing->deleteLater();
    }
    m_trailing = trailing;
    if (m_trailing) {
        m_trailing->setParent(this);
        m_heading->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
}

void Card::addContent(QWidget* widget)
{
    m_content->addWidget(widget);
}
