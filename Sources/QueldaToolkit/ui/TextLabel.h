#pragma once

#include "WidthCache.h"

#include <QLabel>
#include <QMargins>

// A QLabel that keeps the heights it measured at its last few widths. A word-wrapped
// QLabel lays its text out anew at every such question, and the nested boxes of a
// page ask it for the same few widths over and over while the page is built, shown
// and laid out. Any change of what the height depends on measures afresh.
class TextLabel : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override;

private:
    // What a text label's height at a width depends on, besides the width.
    struct Measure {
        QString text;
        QFont font;
        QMargins contents;
        QSize minimum;
        QSize maximum;
        int margin = 0;
        int indent = 0;
        int frame = 0;
        int alignment = 0;
        Qt::TextFormat format = Qt::AutoText;
        bool wrap = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const Measure&) const = default;
    };
    Measure measure() const;

    mutable WidthCache<Measure, int> m_heights;
};
