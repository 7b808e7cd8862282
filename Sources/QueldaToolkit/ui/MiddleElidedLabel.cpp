#include "MiddleElidedLabel.h"

#include "OutsideText.h"

MiddleElidedLabel::MiddleElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void MiddleElidedLabel::setFullText(const QString& text)
{
    m_full = text;
    // Names and paths come from outside: a byte that is not UTF-8 or a control
    // character shows as its escape, never as a glyph that hides which file it is.
    m_shown = OutsideText::oneLine(text);
    setToolTip(OutsideText::toolTip(text));
    fit();
}

QSize MiddleElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_shown), QLabel::sizeHint().height()};
}

void MiddleElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void MiddleElidedLabel::fit()
{
    setText(fontMetrics().elidedText(m_shown, Qt::ElideMiddle, qMax(0, width())));
}
