#pragma once

#include "CleanGroups.h"

#include <QAbstractItemModel>
#include <QHash>

class ScanModel;

// The review list's rows over a ScanModel, as a tree: one top-level row per group
// (or, for a single untitled group, the items themselves), the items below their
// group, and each item's related paths below the item. Selection is read from and
// written to the ScanModel; the view keeps none of it. Main thread only.
class CleanListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class Kind { group, item, related };
    enum Role {
        KindRole = Qt::UserRole + 1,
        PathRole,          // an item's path, or a related path
        ItemRowRole,       // an item's index into ScanModel::items()
        GroupRole,         // a group's index into groups()
        FullySelectedRole, // a group whose selectable items are all selected
    };

    explicit CleanListModel(ScanModel& model, QObject* parent = nullptr);

    ScanModel& scanModel() const { return m_model; }
    const QList<CleanGroup>& groups() const { return m_groups; }
    bool flat() const { return m_flat; }

    Kind kind(const QModelIndex& index) const;
    // The item behind an item row or a related row.
    int itemRow(const QModelIndex& index) const;
    int groupOf(const QModelIndex& index) const;
    QModelIndex indexOfItem(int itemRow) const;
    QModelIndex indexOfPath(const QString& path) const;
    QModelIndex indexOfGroup(int group) const;

    // Presses a group's select button.
    void toggleGroup(int group);
    bool isGroupFullySelected(int group) const { return m_groupFull.value(group); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The selection changed: rows must be repainted, not laid out again.
    void selectionRepaint();

private:
    void rebuild();
    void refreshGroupStates();

    ScanModel& m_model;
    QList<CleanGroup> m_groups;
    bool m_flat = true;
    QList<int> m_itemGroup; // item row → group index
    QList<int> m_itemPos;   // item row → position in its group
    QHash<QString, int> m_rowOfPath;
    QList<bool> m_groupFull;
};
