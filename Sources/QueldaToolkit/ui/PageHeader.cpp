#include "PageHeader.h"

#include "ClampedLabel.h"
#include "Style.h"

#include <QLabel>
#include <QVBoxLayout>

PageHeader::PageHeader(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_title = Style::label(title, Style::Text::title2, this, false, QFont::DemiBold);
    m_subtitle = new ClampedLabel(subtitle, 4, this);
    m_subtitle->setFont(Style::font(Style::Text::callout));
    Style::setTextColor(m_subtitle, Style::secondary(palette()));
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

QString PageHeader::title() const
{
    return m_title->text();
}
QString PageHeader::subtitle() const
{
    return m_subtitle->text();
}
void PageHeader::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
}
