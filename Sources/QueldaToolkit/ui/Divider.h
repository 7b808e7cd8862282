#pragma once

#include <QWidget>

// A one-pixel horizontal line across its width, in the palette's text colour at a
// low opacity, that separates groups of rows. Filled as a rectangle one row tall:
// Qt's raster engine draws a translucent line of that length through its thread
// pool and makes the main thread wait for it.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
