#pragma once

#include "Card.h"
#include "PhotoLibrary.h"

#include <QHash>
#include <QImage>

class QComboBox;
class QLabel;
class QProgressBar;
class TileGrid;
class WallpaperManager;

// A card of the photo library's pictures (recent, favourites or one album, at most
// 120, newest first); a click sets the picture to the chosen target. Without
// access it asks for it, or says where to grant it.
class PhotoWallpaperPicker : public Card {
    Q_OBJECT
public:
    static constexpr int limit = 120;

    explicit PhotoWallpaperPicker(WallpaperManager& manager, QWidget* parent = nullptr);

    // Reads the albums (once) and the pictures of the chosen source on a worker.
    void load();
    QString source() const { return m_source; }
    const QList<PhotoLibrary::Asset>& assets() const { return m_assets; }

    // The pictures of a source from the library's assets: images only, newest
    // first (undated last), at most `limit`. Absent when the album is gone.
    static std::optional<QList<PhotoLibrary::Asset>> pick(const QList<PhotoLibrary::Asset>& images,
                                                          const QList<PhotoLibrary::Album>& albums,
                                                          const QString& source);

signals:
    // A load finished and the grid shows its pictures.
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showFace();
    void fillSources();
    void rebuildGrid();
    void thumb(const PhotoLibrary::Asset& asset, class PhotoCell* cell);
    void refreshBusy();

    WallpaperManager& m_w;
    PhotoLibrary::AuthorizationStatus m_status;
    QString m_source = QStringLiteral("recent");
    QList<PhotoLibrary::Album> m_albums;
    bool m_albumsRead = false;
    QList<PhotoLibrary::Asset> m_assets;
    QHash<QString, QImage> m_thumbs;
    int m_generation = 0;

    QWidget* m_browser = nullptr;
    QWidget* m_ask = nullptr;
    QWidget* m_denied = nullptr;
    QComboBox* m_sources = nullptr;
    QProgressBar* m_busy = nullptr;
    QLabel* m_empty = nullptr;
    TileGrid* m_grid = nullptr;
    QList<class PhotoCell*> m_cells;
};
