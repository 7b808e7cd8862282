#include "TileGrid.h"

#include <QGridLayout>
#include <QResizeEvent>

namespace {

// A parent layout asks a widget's own layout for its height at a width, not the
// widget. A grid of tiles that do not depend on the width would answer that it has
// no such height, and the grid would be squeezed to nothing; it answers with the
// grid's own column rule instead.
class TileLayout final : public QGridLayout {
public:
    explicit TileLayout(TileGrid* grid)
        : QGridLayout(grid)
        , m_grid(grid)
    {
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return QGridLayout::hasHeightForWidth() ? QGridLayout::heightForWidth(width) : m_grid->heightForWidth(width);
    }

private:
    TileGrid* m_grid;
};

} // namespace

TileGrid::TileGrid(int minColumnWidth, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_minColumnWidth(minColumnWidth)
    , m_spacing(spacing)
{
    m_grid = new TileLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(spacing);
    m_grid->setVerticalSpacing(spacing);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TileGrid::addTile(QWidget* tile)
{
    tile->setParent(this);
    m_tiles.append(tile);
    relayout(qMax(1, m_columns));
}

int TileGrid::columnsFor(int width) const
{
    return qMax(1, (width + m_spacing) / (m_minColumnWidth + m_spacing));
}

int TileGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    const int columnWidth = qMax(1, (width - (columns - 1) * m_spacing) / columns);
    // Each row is as tall as its tallest tile at the column's width: a tile whose
    // text wraps there grows its row only.
    int total = 0;
    for (qsizetype first = 0; first < m_tiles.size(); first += columns) {
        int rowHeight = 0;
        for (qsizetype i = first; i < qMin(m_tiles.size(), first + columns); ++i) {
            const QWidget* t = m_tiles[i];
            const int h = t->hasHeightForWidth() ? t->heightForWidth(columnWidth) : t->sizeHint().height();
            rowHeight = qMax(rowHeight, qMax(h, t->minimumHeight()));
        }
        total += (first ? m_spacing : 0) + rowHeight;
    }
    return total;
}

QSize TileGrid::sizeHint() const
{
    return {m_minColumnWidth, heightForWidth(m_minColumnWidth)};
}

void TileGrid::resizeEvent(QResizeEvent* event)
{
    const int columns = columnsFor(event->size().width());
    if (columns != m_columns)
        relayout(columns);
    QWidget::resizeEvent(event);
}

void TileGrid::relayout(int columns)
{
    m_columns = columns;
    for (QWidget* t : m_tiles)
        m_grid->removeWidget(t);
    // Empty cells of the last row keep their share of the width, so a short group
    // has tiles as wide as a full one.
    for (QWidget* filler : m_fillers)
        delete filler;
    m_fillers.clear();
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, 0);
    for (int i = 0; i < m_tiles.size(); ++i)
        m_grid->addWidget(m_tiles[i], int(i / columns), int(i % columns));
    for (qsizetype i = m_tiles.size(); i % columns != 0; ++i) {
        auto* filler = new QWidget(this);
        filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_grid->addWidget(filler, int(i / columns), int(i % columns));
        m_fillers.append(filler);
    }
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnStretch(c, 1);
    updateGeometry();
}
