/*
 * Serves the photo grid's tiles from a capped copy of the shown list. setPhotos replaces that copy
 * and rebuilds the id-to-row map, which thumbArrived uses to repaint just the tile whose picture
 * came in. Thumbnails and ticks are not stored here: data reads them from the manager and the
 * picked callback at each call, so changes to them only need a dataChanged signal.
 */
#include "IPhonePhotoModel.h"

#include "ByteCount.h"
#include "IPhoneManager.h"
#include "OutsideText.h"

IPhonePhotoModel::IPhonePhotoModel(IPhoneManager& manager, std::function<bool(const QString&)> picked, QObject* parent)
    : QAbstractListModel(parent)
    , m_manager(manager)
    , m_picked(std::move(picked))
{
    connect(&manager, &IPhoneManager::thumbArrived, this, &IPhonePhotoModel::thumbArrived);
}

void IPhonePhotoModel::setPhotos(const QList<IPhonePhoto>& shown)
{
    QList<IPhonePhoto> tiles = shown.mid(0, maxTiles);
    // An equal list returns before the reset, which would make attached views drop their indexes
    // and lay out again.
    if (tiles == m_photos)
        return;
    beginResetModel();
    m_photos = std::move(tiles);
    // Rows follow list order, so the map is rebuilt together with the list, inside the reset.
    m_rows.clear();
    for (int i = 0; i < m_photos.size(); ++i)
        m_rows.insert(m_photos[i].id, i);
    endResetModel();
}

void IPhonePhotoModel::pickedChanged()
{
    if (!m_photos.isEmpty())
        emit dataChanged(index(0), index(int(m_photos.size()) - 1), {PickedRole});
}

void IPhonePhotoModel::thumbArrived(const QString& id)
{
    // A thumbnail may belong to a photo beyond maxTiles or one filtered out; it has no row and is
    // ignored.
    const auto it = m_rows.constFind(id);
    if (it != m_rows.constEnd())
        emit dataChanged(index(*it), index(*it), {Qt::DecorationRole});
}

int IPhonePhotoModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_photos.size());
}

QVariant IPhonePhotoModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_photos.size())
        return {};
    const IPhonePhoto& p = m_photos[index.row()];
    switch (role) {
    case Qt::DecorationRole: {
        const auto it = m_manager.thumbs().constFind(p.id);
        // With no thumbnail yet the role is empty; thumbArrived makes the view ask again later.
        return it == m_manager.thumbs().constEnd() ? QVariant() : QVariant(*it);
    }
    case Qt::ToolTipRole: return tooltip(p);
    case PhotoIdRole: return p.id;
    case VideoRole: return p.isVideo();
    case PickedRole: return m_picked(p.id);
    default: return {};
    }
}

QString IPhonePhotoModel::tooltip(const IPhonePhoto& photo)
{
    // The name is the device's: plain text, whatever it holds.
    return OutsideText::toolTip(photo.name() + QStringLiteral(" · ") + ByteCount::file(photo.file.size)
                                + QStringLiteral(" · ") + shortDateTime(photo.date()));
}
