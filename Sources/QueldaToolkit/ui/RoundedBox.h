#pragma once

#include <QWidget>

// A container drawn as a filled rounded rectangle, the shared surface of cards,
// tiles, chips and permission rows. The fill follows the palette: the control
// background with a faint border (cards), or the primary colour at a low opacity
// that rises while the pointer is over a pressable box (tiles). A pressable box
// takes clicks anywhere in its rectangle, also where it is transparent.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    enum class Fill { control, primary, accent };

    explicit RoundedBox(QWidget* parent = nullptr);

    void setFill(Fill fill, qreal opacity = 1.0, qreal hoverOpacity = -1.0);
    void setRadius(qreal radius);
    // A radius of half the height, for capsule-shaped chips.
    void setCapsule(bool capsule);
    // Pressable boxes show the pointing hand and emit clicked().
    void setPressable(bool pressable);
    bool isHovered() const { return m_hover; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Fill m_fill = Fill::control;
    qreal m_opacity = 1.0;
    qreal m_hoverOpacity = -1.0;
    qreal m_radius = 10.0;
    bool m_capsule = false;
    bool m_pressable = false;
    bool m_hover = false;
    bool m_pressed = false;
};
