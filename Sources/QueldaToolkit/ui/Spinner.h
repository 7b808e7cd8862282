#pragma once

#include <QWidget>

class QTimer;

// A small busy indicator: an arc turning once a second in the secondary text
// colour, animated only while it is shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int edge = 14, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {m_edge, m_edge}; }

    // Paints the frame of this moment into a rectangle, for list rows that show a
    // spinner of their own (their view repaints them while any is shown).
    static void paint(QPainter& painter, const QRectF& rect, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_edge;
    QTimer* m_timer;
};
