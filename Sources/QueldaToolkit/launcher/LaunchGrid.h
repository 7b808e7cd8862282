#pragma once

#include "Easing.h"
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
// page turn slides the strip with an easing of the page spring's length. The
// hovered icon grows by 6 % and shrinks back, easing out over 0.12 s. Cells are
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

    // Runs a change of the model inside an animation: cells that stay glide from
    // their old places to their new ones, cells that come fade in and cells that
    // go fade out where they stood.
    void animateChange(int duration, const QEasingCurve& curve, const std::function<void()>& change);
    QVariantAnimation* changeAnimation() const { return m_change; }
    QVariantAnimation* hoverAnimation() const { return m_hover->animation(); }

    // One cell as the next paint draws it.
    struct Drawn {
        LaunchApp app;
        QRectF cell;
        double opacity = 1;
        double iconScale = 1;
        bool selected = false;
    };
    // The cells on screen, back to front.
    QList<Drawn> drawn() const;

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
    void setHover(int index);
    // A cell's place in the strip of pages, which the page offset shifts sideways.
    QRectF stripRect(int index) const;
    void paintCell(QPainter& p, const Drawn& cell, const QFontMetrics& metrics);
    QPixmap pixmap(const LaunchApp& app);
    void startDrag(int index);

    Launchpad& m_lp;
    LaunchActions m_actions;
    LaunchGeometry m_geometry;
    double m_iconSize = 80;
    QList<LaunchApp> m_shown;
    double m_offset = 0; // in pages
    QVariantAnimation* m_slide = nullptr;
    int m_hoverIndex = -1;
    Easing::Levels* m_hover = nullptr;
    // While a change animates: the cells that were on screen before it, by path,
    // with their places in the strip.
    struct Before {
        LaunchApp app;
        QPointF at;
    };
    QHash<QString, Before> m_before;
    QVariantAnimation* m_change = nullptr;
    double m_changeProgress = 1;
    bool m_changing = false;
    int m_pressed = -1;
    QPoint m_pressPos;
    QHash<QString, QPixmap> m_pixmaps;
};
