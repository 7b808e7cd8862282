#pragma once

#include <QColor>
#include <QWidget>

// A thin linear progress bar in one tint, drawn the same on every desktop theme.
// The value is a fraction, clamped to 0…1 when drawn.
class ProgressLine : public QWidget {
    Q_OBJECT
public:
    explicit ProgressLine(QWidget* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double fraction);
    // An invalid colour draws the palette's accent.
    void setTint(const QColor& tint);

    QSize sizeHint() const override { return {100, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value = 0;
    QColor m_tint;
};
