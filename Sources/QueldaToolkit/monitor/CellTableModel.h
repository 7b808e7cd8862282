#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QString>

#include <optional>

// A read-only table of texts for a list page. Each column has one look (alignment,
// font, colour); each cell holds a text, an optional icon and a tooltip. Rows carry
// a key: an update with the same keys in the same order repaints the cells in
// place, so the view keeps its scroll position and open menus their row.
class CellTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        QFont font;
        std::optional<QColor> color;
    };
    struct Cell {
        QString text;
        QString toolTip;
        QIcon icon;
    };
    struct Row {
        QString key;
        QList<Cell> cells;
    };

    explicit CellTableModel(QList<Column> columns, QObject* parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return m_rows; }
    // The text of a cell; empty outside the table.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<Column> m_columns;
    QList<Row> m_rows;
};
