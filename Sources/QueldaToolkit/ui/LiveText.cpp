#include "LiveText.h"

#include "WrappedText.h"

#include <QEvent>
#include <QPainter>

LiveText::LiveText(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void LiveText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QSize LiveText::sizeHint() const
{
    return {0, fontMetrics().lineSpacing()};
}

void LiveText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    WrappedText::drawLine(&painter, rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

void LiveText::changeEvent(QEvent* event)
{
    // The height follows the font, which changes only with the style, never with
    // the text.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
