#pragma once

#include <QWidget>

class QGridLayout;

// A grid whose column count adapts to its width: as many columns of at least
// `minColumnWidth` as fit, sharing the width equally.
class TileGrid : public QWidget {
    Q_OBJECT
public:
    explicit TileGrid(int minColumnWidth, int spacing, QWidget* parent = nullptr);

    void addTile(QWidget* tile);
    int columns() const { return m_columns; }
    const QList<QWidget*>& tiles() const { return m_tiles; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;
    void relayout(int columns);

    int m_minColumnWidth;
    int m_spacing;
    int m_columns = 0;
    QGridLayout* m_grid;
    QList<QWidget*> m_tiles;
    QList<QWidget*> m_fillers;
};
