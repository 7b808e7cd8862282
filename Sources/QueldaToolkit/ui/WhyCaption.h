#pragma once

#include "TextLabel.h"

#include <QList>
#include <QString>

// The line of a card that says why some of its controls do nothing on this machine.
// A tooltip reaches only whoever hovers, never a keyboard or touch user, so the
// reason is written on the page as well. Controls that share a reason share one
// line, which names them; the caption is hidden while every control works.
class WhyCaption : public TextLabel {
public:
    struct Item {
        QString control; // the control's name as the page shows it; empty when the reason names it
        QString why;     // empty when the control works here
    };

    explicit WhyCaption(QWidget* parent = nullptr);

    void setItems(const QList<Item>& items);

    // One line per reason, in the order the reasons first occur: "Names: reason".
    static QString text(const QList<Item>& items);
};
