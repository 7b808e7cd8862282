#pragma once

#include "WrappedText.h"

#include <QAbstractButton>

// A switch-style toggle: its icon (when it has one) and label, then a rounded track
// whose knob sits at the right end while the switch is on. Given less width than
// its label needs (a longer translation in a grid column), the label wraps and the
// switch grows taller.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // The label's lines as drawn at the given width.
    QStringList lines(int width) const;
    // A switch of a setting that has no value here (the desktop lacks it) shows
    // neither state: an empty track without its knob. It reads as off.
    void setNoValue(bool noValue);
    bool noValue() const { return m_noValue; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    mutable WrappedText::LineCache m_lines;
    bool m_noValue = false;
};
