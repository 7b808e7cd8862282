#pragma once

#include "DockCleaner.h"

#include <QObject>
#include <QStringList>

#include <optional>

// What the banner about broken Dock tiles shows, and its one action. The view
// calls refresh() each time it comes on screen and removeBroken() from its button;
// it draws the row while hasRow() holds, else the done label while there is one.
// Lives on the main thread.
class DockBannerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<DockCleaner::Tile> tiles READ tiles NOTIFY tilesChanged)
    Q_PROPERTY(std::optional<QString> done READ done NOTIFY doneChanged)

public:
    explicit DockBannerModel(QObject* parent = nullptr);

    const QList<DockCleaner::Tile>& tiles() const { return m_tiles; }
    std::optional<QString> done() const { return m_done; }

    // Broken tiles on internal disks, which can be removed, and those on disks
    // under "/Volumes/" that are merely not connected, which never are.
    QList<DockCleaner::Tile> removable() const;
    QList<DockCleaner::Tile> external() const;

    bool hasRow() const { return !removable().isEmpty(); }
    QString headline() const;
    QString detail() const;
    // Empty when no external tile is broken.
    QString externalNote() const;
    static QString buttonTitle();

    // Delay before the tiles are read again after a removal (1.5 s; shorter in tests).
    void setRefreshDelay(int milliseconds) { m_refreshDelay = milliseconds; }

public slots:
    void refresh();
    // Removes the removable tiles, reports the count and reads the Dock again later.
    void removeBroken();

signals:
    void tilesChanged();
    void doneChanged();

private:
    QList<DockCleaner::Tile> m_tiles;
    std::optional<QString> m_done;
    int m_refreshDelay = 1500;
};
