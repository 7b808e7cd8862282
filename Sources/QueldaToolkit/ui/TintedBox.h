#pragma once

#include <QColor>
#include <QWidget>

// A container on a rounded rectangle filled with one colour at a low opacity: the
// orange permission and Dock banners, the command chips and the folder chips.
class TintedBox : public QWidget {
    Q_OBJECT
public:
    TintedBox(const QColor& color, qreal opacity, qreal radius, QWidget* parent = nullptr);

    // A radius of half the height.
    void setCapsule(bool capsule);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    qreal m_radius;
    bool m_capsule = false;
};
