#pragma once

#include "LaunchApp.h"

#include <QHash>
#include <QPixmap>
#include <QSizeF>
#include <QWidget>

#include <functional>

class Launchpad;
class QVariantAnimation;

// How the launcher's grid fits a window: cells of icon + 60 by icon + 54, a header
// of 150 (104 without the category row) and 90 below, never fewer than 3 columns
// or 2 rows.
struct LaunchGeometry {
    QSizeF cell;
    double header = 0;
    int cols = 0;
    int rows = 0;
    int perPage() const { return cols * rows; }
};
LaunchGeometry launchGeometry(QSizeF window, double iconSize, bool categories);

// What a cell's clicks and menu do outside the grid.
struct LaunchActions {
    std::function<void()> close;
    std::function<void(const QString& bundle)> open;
    std::function<void(const QString& bundle)> reveal;
    std::function<void()> showApps;
};

// The paged strip of application cells: only the pages on screen are drawn, and a
// page turn slides the strip with an easing of the page spring's length. Cells are
// dragged as their bundle path in plain text; dragging over another cell reorders
// the model live, and the order is stored on the drop.
class LaunchGrid : public QWidget {
    Q_OBJECT
public:
    LaunchGrid(Launchpad& lp, LaunchActions actions, QWidget* parent = nullptr);

    void setGeometryOf(const LaunchGeometry& geometry, double iconSize);
    // The index in the visible list of the cell at a point, or -1.
    int cellAt(QPoint pos) const;
    QRectF cellRect(int index) const;
    int pageCount() const;

signals:
    void backgroundClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
    void slideTo(int page);
    QPixmap pixmap(const LaunchApp& app);
    void startDrag(int index);

    Launchpad& m_lp;
    LaunchActions m_actions;
    LaunchGeometry m_geometry;
    double m_iconSize = 80;
    QList<LaunchApp> m_shown;
    double m_offset = 0; // in pages
    QVariantAnimation* m_slide = nullptr;
    int m_hover = -1;
    int m_pressed = -1;
    QPoint m_pressPos;
    QHash<QString, QPixmap> m_pixmaps;
};
