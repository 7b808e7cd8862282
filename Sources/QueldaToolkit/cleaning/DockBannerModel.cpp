/*
 * Keeps the list of broken Dock tiles from the last reading and derives the banner's texts from it
 * on demand. A removal does not edit that list: it records a message and schedules refresh(),
 * which replaces the list with what DockCleaner then reports.
 */
#include "DockBannerModel.h"

#include "Localization.h"

#include <QPointer>
#include <QTimer>

namespace {

// The trailing slash demands something below /Volumes. A favourite's url is its desktop entry
// file, or empty when none was found, so it normally counts as removable.
bool onExternalDisk(const DockCleaner::Tile& tile)
{
    return tile.url.startsWith(QLatin1String("/Volumes/"));
}

QString labels(const QList<DockCleaner::Tile>& tiles)
{
    QStringList names;
    for (const DockCleaner::Tile& t : tiles)
        names.append(t.label);
    return names.join(L("、"));
}

} // namespace

DockBannerModel::DockBannerModel(QObject* parent)
    : QObject(parent)
{
}

QList<DockCleaner::Tile> DockBannerModel::removable() const
{
    QList<DockCleaner::Tile> out;
    for (const DockCleaner::Tile& t : m_tiles) {
        if (!onExternalDisk(t))
            out.append(t);
    }
    return out;
}

QList<DockCleaner::Tile> DockBannerModel::external() const
{
    QList<DockCleaner::Tile> out;
    for (const DockCleaner::Tile& t : m_tiles) {
        if (onExternalDisk(t))
            out.append(t);
    }
    return out;
}

QString DockBannerModel::headline() const
{
    return L("程序坞里有 {0} 个失效图标", Count(removable().size()));
}

QString DockBannerModel::detail() const
{
    return L("它们指向的应用已经不在了（显示成问号）：{0}", labels(removable()));
}

QString DockBannerModel::externalNote() const
{
    const QList<DockCleaner::Tile> ext = external();
    return ext.isEmpty() ? QString() : L("外接磁盘上的 {0} 只是磁盘没连接，不会移除。", labels(ext));
}

QString DockBannerModel::buttonTitle()
{
    return L("从程序坞移除");
}

void DockBannerModel::refresh()
{
    const QList<DockCleaner::Tile> found = DockCleaner::broken();
    // The label is compared along with the id, so a renamed tile also signals; a changed order
    // does too.
    QStringList before;
    QStringList after;
    for (const auto& t : m_tiles)
        before << t.id() + u'\n' + t.label;
    for (const auto& t : found)
        after << t.id() + u'\n' + t.label;
    // Stored before the signal, so slots read the new list.
    m_tiles = found;
    if (before != after)
        emit tilesChanged();
}

void DockBannerModel::removeBroken()
{
    // The message uses the number actually removed, which can be lower than the number shown.
    const int count = DockCleaner::removeTiles(removable());
    const QString text = L("已从程序坞移除 {0} 个失效图标", Count(count));
    if (m_done != text) {
        m_done = text;
        emit doneChanged();
    }
    // The row stays as it was until the Dock has been read again.
    QTimer::singleShot(m_refreshDelay, this, &DockBannerModel::refresh);
}
