#pragma once

#include "DockCleaner.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;

// The banner on the invalid-data page that lists Dock tiles whose application is
// gone and removes them on request. Tiles on external disks that are not connected
// are named but never removed.
class DockBrokenBanner : public QWidget {
    Q_OBJECT
public:
    explicit DockBrokenBanner(QWidget* parent = nullptr);

    const QList<DockCleaner::Tile>& tiles() const { return m_tiles; }
    // The broken tiles on the Mac's own disks, and those under "/Volumes/".
    QList<DockCleaner::Tile> removable() const;
    QList<DockCleaner::Tile> external() const;

public slots:
    // Reads the broken tiles again.
    void reload();
    // Removes the removable tiles from the Dock.
    void removeTiles();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    QList<DockCleaner::Tile> m_tiles;
    std::optional<QString> m_done;
    QWidget* m_row;
    QLabel* m_title;
    QLabel* m_labels;
    QLabel* m_external;
    QWidget* m_doneRow;
    QLabel* m_doneText;
};
