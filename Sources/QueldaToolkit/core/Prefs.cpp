#include "Prefs.h"

#include "FS.h"
#include "Published.h"
#include "Roots.h"

namespace {

using Roots::UserFolder;

// Desktop, Documents, Downloads: shared by the invalid-data and duplicate roots.
QStringList defaultRoots()
{
    return {Roots::userFolder(UserFolder::desktop), Roots::userFolder(UserFolder::documents),
            Roots::userFolder(UserFolder::downloads)};
}

} // namespace

Prefs::Prefs(QObject* parent)
    : QObject(parent)
    , m_invalidRoots(defaultRoots())
    , m_dupRoots(QStringList{Roots::userFolder(UserFolder::pictures)} + defaultRoots())
    , m_photoRoots{Roots::userFolder(UserFolder::pictures), Roots::userFolder(UserFolder::desktop),
                   Roots::userFolder(UserFolder::downloads), Roots::userFolder(UserFolder::documents)}
{
    // Only the developer folders that exist now: one created later during this run
    // is not added. ~/Projects is no folder the desktop names, so it keeps its name.
    for (const QString& path : {FS::home() + QStringLiteral("/Projects"), Roots::userFolder(UserFolder::desktop),
                                Roots::userFolder(UserFolder::documents)}) {
        if (FS::exists(path))
            m_devRoots.append(path);
    }
}

void Prefs::setInvalidRoots(const QStringList& roots)
{
    publish(this, m_invalidRoots, roots, &Prefs::invalidRootsChanged);
}
void Prefs::setDupRoots(const QStringList& roots)
{
    publish(this, m_dupRoots, roots, &Prefs::dupRootsChanged);
}
void Prefs::setDupMinSize(qint64 bytes)
{
    publish(this, m_dupMinSize, bytes, &Prefs::dupMinSizeChanged);
}
void Prefs::setShotDays(int days)
{
    publish(this, m_shotDays, days, &Prefs::shotDaysChanged);
}
void Prefs::setAppSort(int sort)
{
    publish(this, m_appSort, sort, &Prefs::appSortChanged);
}
void Prefs::setPhotoRoots(const QStringList& roots)
{
    publish(this, m_photoRoots, roots, &Prefs::photoRootsChanged);
}
void Prefs::setDevRoots(const QStringList& roots)
{
    publish(this, m_devRoots, roots, &Prefs::devRootsChanged);
}
