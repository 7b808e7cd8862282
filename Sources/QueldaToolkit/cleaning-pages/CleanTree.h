#pragma once

#include <QAbstractItemView>
#include <QList>
#include <QSet>

class CleanListDelegate;
class CleanListModel;

// The review list's view: the top-level rows of a CleanListModel one below the
// other, and an expanded item's related paths below it. A result may hold a million
// rows, and a QTreeView measures and lays out every one of them on each new result;
// this view keeps where each top-level row starts, takes the height of an item
// without notes from one measurement, measures only items whose
// notes wrap, and paints and hit-tests only what is on screen. The space bar toggles
// the current item's checkbox. Main thread only.
class CleanTree : public QAbstractItemView {
    Q_OBJECT
public:
    using QAbstractItemView::QAbstractItemView;

    void setModel(QAbstractItemModel* model) override;
    bool isExpanded(const QModelIndex& index) const;
    // Shows or hides an item's related paths.
    void setExpanded(const QModelIndex& index, bool expanded);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    CleanListDelegate* delegate() const;
    // Measures every row again when the rows or the width changed since the last time.
    void ensureLayout() const;
    void updateScrollRange() const;
    // The related paths shown below a top-level row, and those an item has.
    int relatedCount(int top) const;
    int relatedCount(const QModelIndex& index) const;
    int ownHeight(int top) const;
    int topRowAt(int y) const;
    // The row at that height of the whole list, in list coordinates.
    QModelIndex indexAtY(int y) const;
    // Where a row starts in list coordinates; -1 for a row not shown.
    int rowTop(const QModelIndex& index) const;

    CleanListModel* m_model = nullptr;
    QSet<int> m_expanded; // top-level rows showing their related paths
    // Laid out on demand, hence mutable.
    mutable bool m_dirty = true;
    mutable int m_laidOutWidth = -1;
    mutable int m_relatedHeight = 0;
    mutable bool m_noted = false; // some item has notes, whose height follows the width
    // Where each top-level row starts, its related paths below it while expanded;
    // one more entry holds the total.
    mutable QList<int> m_tops{0};
};
