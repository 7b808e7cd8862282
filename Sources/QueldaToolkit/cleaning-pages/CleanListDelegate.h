#pragma once

#include "ItemRow.h"

#include <QStyledItemDelegate>

class CleanListModel;
class CleanTree;
class Thumb;

// Paints the review list's rows (section headers, items, related paths) and turns
// clicks on their painted controls into model changes: the checkbox selects, the
// group button selects the group, the related-paths button expands the item.
class CleanListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CleanListDelegate(CleanListModel& model, CleanTree& view, Thumb& thumb, ItemRow::Options options,
                      QObject* parent = nullptr);

    const ItemRow::Options& options() const { return m_options; }

    // Geometry of the painted controls of a row, in view coordinates.
    ItemRow::Geometry itemGeometry(const QModelIndex& index, const QRect& rect) const;
    QRect groupButtonRect(const QModelIndex& index, const QRect& rect) const;
    // The section header's button text: "取消本组" when the group is fully selected.
    static QString groupButtonTitle(bool fullySelected);

    // Row heights the view lays out with: a section header, and an item without
    // notes, which keeps its height at any width.
    static int groupHeight();
    int plainItemHeight(bool dated) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void expandRequested(const QModelIndex& index);

private:
    void paintGroup(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    int rowWidth() const;

    CleanListModel& m_model;
    CleanTree& m_view;
    Thumb& m_thumb;
    ItemRow::Options m_options;
};
