/*
 * Serves rows of cells to a Qt view, joining each cell's content with the look its column got at
 * construction. New rows either reset the model or are reported as changed data, depending on
 * their keys.
 */
#include "CellTableModel.h"

#include <QBrush>

CellTableModel::CellTableModel(QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

void CellTableModel::setRows(QList<Row> rows)
{
    // The size check must come first, as std::equal reads one old row per new one. Keys a, b
    // against b, a differ, so a mere reorder resets.
    const bool sameKeys = rows.size() == m_rows.size()
        && std::equal(rows.begin(), rows.end(), m_rows.begin(),
                      [](const Row& a, const Row& b) { return a.key == b.key; });
    if (!sameKeys) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    // Two empty lists also count as the same keys, with no cell to report.
    m_rows = std::move(rows);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_columns.size()) - 1));
}

QString CellTableModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].cells.size())
        return {};
    return m_rows[row].cells[column].text;
}

int CellTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CellTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CellTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const Column& column = m_columns[index.column()];
    const QList<Cell>& cells = m_rows[index.row()].cells;
    // A row with fewer cells than columns gives blanks that keep the column's look.
    const Cell cell = index.column() < cells.size() ? cells[index.column()] : Cell{};
    switch (role) {
    case Qt::DisplayRole: return cell.text;
    case Qt::ToolTipRole: return cell.toolTip.isEmpty() ? QVariant() : QVariant(cell.toolTip);
    case Qt::DecorationRole: return cell.icon.isNull() ? QVariant() : QVariant(cell.icon);
    case Qt::TextAlignmentRole: return QVariant(int(column.alignment));
    case Qt::FontRole: return column.font;
    case Qt::ForegroundRole: return column.color ? QVariant(QBrush(*column.color)) : QVariant();
    default: return {};
    }
}
