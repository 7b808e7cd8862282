/*
 * Answers height questions from a cache keyed on a snapshot of the label's properties, so no
 * setter has to clear it.
 */
#include "TextLabel.h"

TextLabel::Measure TextLabel::measure() const
{
    Measure m;
    m.text = text();
    m.font = font();
    m.contents = contentsMargins();
    m.minimum = minimumSize();
    m.maximum = maximumSize();
    m.margin = margin();
    m.indent = indent();
    m.frame = frameWidth();
    m.alignment = int(alignment());
    m.format = textFormat();
    m.wrap = wordWrap();
    m.direction = layoutDirection();
    return m;
}

int TextLabel::heightForWidth(int width) const
{
    // A label showing a picture has no text to measure.
    if (!pixmap().isNull())
        return QLabel::heightForWidth(width);
    // The base class is named explicitly because an unqualified call would recurse into this
    // override.
    return m_heights.get(measure(), width, [&] { return QLabel::heightForWidth(width); });
}
