#pragma once

#include "IPhonePhoto.h"

#include <QAbstractListModel>
#include <QHash>

#include <functional>

class IPhoneManager;

// The tiles of the photo grid: the first photos of what the grid shows, with their
// thumbnails from the manager and whether each is ticked.
class IPhonePhotoModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PhotoIdRole = Qt::UserRole + 1, VideoRole, PickedRole };

    // At most this many tiles exist.
    static constexpr int maxTiles = 600;

    IPhonePhotoModel(IPhoneManager& manager, std::function<bool(const QString& id)> picked, QObject* parent = nullptr);

    // Shows the first maxTiles of these photos.
    void setPhotos(const QList<IPhonePhoto>& shown);
    const IPhonePhoto& photo(int row) const { return m_photos[row]; }
    // The ticks changed: every tile is drawn again.
    void pickedChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The tile's tooltip: name, size and date.
    static QString tooltip(const IPhonePhoto& photo);

private:
    void thumbArrived(const QString& id);

    IPhoneManager& m_manager;
    std::function<bool(const QString&)> m_picked;
    QList<IPhonePhoto> m_photos;
    QHash<QString, int> m_rows;
};
