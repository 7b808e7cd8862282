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
    Measure now = measure();
    if (!(now == m_measure)) {
        m_measure = std::move(now);
        m_heights.fill({});
    }
    for (const Height& known : m_heights) {
        if (known.width == width)
            return known.height;
    }
    const int height = QLabel::heightForWidth(width);
    m_heights[m_next] = {width, height};
    m_next = (m_next + 1) % m_heights.size();
    return height;
}
