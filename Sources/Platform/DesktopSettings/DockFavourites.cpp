/*
 * Reads and writes one string-list key through GioSettings. Both get and set ask available first,
 * which needs a GNOME Shell session, a store that outlives the process and the key in its schema.
 */
#include "DockFavourites.h"

#include "GioSettings.h"
#include "SessionDesktop.h"

namespace DockFavourites {

namespace {

const QString shell = QStringLiteral("org.gnome.shell");
const QString favourites = QStringLiteral("favorite-apps");

} // namespace

bool available()
{
    return SessionDesktop::gnomeShell() && GioSettings::available() && GioSettings::has(shell, favourites);
}

QStringList get()
{
    if (!available())
        return {};
    return GioSettings::get(shell, favourites).value_or(QStringList()).toStringList();
}

bool set(const QStringList& entries)
{
    return available() && GioSettings::set(shell, favourites, entries);
}

} // namespace DockFavourites
