#pragma once

#include "CleanGroups.h"

#include <QAbstractItemModel>

class ScanModel;

// The review list's rows over a ScanModel: each group's header row followed by the
// group's items (a single untitled group shows its items alone), and each item's
// related paths as the item's children. The headers stand among the items rather
// than above them, so the list is open by construction and a view never has to open
// a section row by row. Everything it needs of the items (groups, places, the group
// states) the ScanModel already keeps, so a new result costs this model no work per
// row. Selection is read from and written to the ScanModel. Main thread only.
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
    const QList<CleanGroup>& groups() const;
    bool flat() const;

    Kind kind(const QModelIndex& index) const;
    // The item behind an item row or a related row.
    int itemRow(const QModelIndex& index) const;
    int groupOf(const QModelIndex& index) const;
    QModelIndex indexOfItem(int itemRow) const;
    QModelIndex indexOfPath(const QString& path) const;
    QModelIndex indexOfGroup(int group) const;

    // Presses a group's select button.
    void toggleGroup(int group);
    bool isGroupFullySelected(int group) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The selection changed: rows must be repainted, not laid out again.
    void selectionRepaint();

private:
    // The group whose header is at or above that top-level row.
    int groupAtRow(int row) const;
    int headerRow(int group) const;

    ScanModel& m_model;
};
