#include "AutostartItems.h"

#include "DesktopEntries.h"
#include "LoginItem.h"
#include "Roots.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSaveFile>

namespace AutostartItems {

namespace {

constexpr int maxEntries = 2000;

QStringList entryNames(const QString& folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden, QDir::Name);
    if (names.size() > maxEntries)
        names.resize(maxEntries);
    return names;
}

bool started(const QHash<QByteArray, QString>& group)
{
    return group.value("Hidden") != u"true" && group.value("X-GNOME-Autostart-enabled") != u"false";
}

} // namespace

QString systemFolder()
{
    return Roots::system(QStringLiteral("/etc/xdg/autostart"));
}

QList<Item> read()
{
    // The user's entry of a file name is the one in effect, shown or hidden.
    QMap<QString, QString> effective;
    for (const QString& name : entryNames(systemFolder()))
        effective.insert(name, systemFolder() + u'/' + name);
    for (const QString& name : entryNames(LoginItem::autostartFolder()))
        effective.insert(name, LoginItem::autostartFolder() + u'/' + name);

    QList<Item> items;
    for (auto it = effective.cbegin(); it != effective.cend(); ++it) {
        const auto group = DesktopEntries::readGroup(it.value());
        // The session starts only entries meant for its desktop whose program is installed.
        if (!group || !started(*group) || !group->contains("Name") || !DesktopEntries::forThisDesktop(*group))
            continue;
        items.append(
            {DesktopEntries::localizedName(*group), DesktopEntries::execProgram(group->value("Exec")), it.value()});
    }
    return items;
}

bool remove(const QString& name)
{
    for (const Item& item : read()) {
        if (item.name != name)
            continue;
        const QString fileName = item.file.mid(item.file.lastIndexOf(u'/') + 1);
        const QString mine = LoginItem::autostartFolder() + u'/' + fileName;
        if (!QFile::exists(systemFolder() + u'/' + fileName))
            return QFile::remove(mine);
        // Hidden=true is how a user deletes an entry of the system.
        if (!QDir().mkpath(LoginItem::autostartFolder()))
            return false;
        QSaveFile f(mine);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("[Desktop Entry]\nType=Application\nName=" + fileName.chopped(8).toUtf8().replace('\n', ' ')
                + "\nHidden=true\n");
        return f.commit();
    }
    return false;
}

} // namespace AutostartItems
