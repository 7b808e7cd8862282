#include "Prefs.h"

#include "FS.h"
#include "Published.h"

namespace {

QString inHome(const char* name)
{
    return FS::home() + u'/' + QString::fromUtf8(name);
}

// Desktop, Documents, Downloads: shared by the invalid-data and duplicate roots.
QStringList defaultRoots()
{
    return {inHome("Desktop"), inHome("Documents"), inHome("Downloads")};
}

} // namespace

Prefs::Prefs(QObject* parent)
    : QObject(parent)
    , m_invalidRoots(defaultRoots())
    , m_dupRoots(QStringList{inHome("Pictures")} + defaultRoots())
    , m_photoRoots{inHome("Pictures"), inHome("Desktop"), inHome("Downloads"), inHome("Documents")}
{
    // Only the developer folders that exist now: one created later during this run
    // is not added.
    for (const char* name : {"Projects", "Desktop", "Documents"}) {
        const QString path = inHome(name);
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
