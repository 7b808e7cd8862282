#pragma once

#include <QAbstractButton>

// A switch-style toggle: its icon (when it has one) and label, then a rounded track
// whose knob sits at the right end while the switch is on.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};
