#include "AutostartItems.h"

#include "AtomicFile.h"
#include "DesktopEntries.h"
#include "LoginItem.h"
#include "PathBytes.h"
#include "Roots.h"
#include "Trash.h"

#include <QDir>
#include <QMap>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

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

// Something stands at the path, a link to nothing included.
bool present(const QString& path)
{
    struct stat st {};
    return lstat(PathBytes::encode(path).constData(), &st) == 0;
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

int removeFile(const QString& file)
{
    const QList<Item> items = read();
    if (std::none_of(items.cbegin(), items.cend(), [&file](const Item& item) { return item.file == file; }))
        return ENOENT;
    const QString fileName = file.mid(file.lastIndexOf(u'/') + 1);
    const QString mine = LoginItem::autostartFolder() + u'/' + fileName;
    // The user's own entry goes where the user can take it back from.
    if (present(mine)) {
        if (const int err = Trash::moveToTrash(mine))
            return err;
    }
    if (!present(systemFolder() + u'/' + fileName))
        return 0;
    // Hidden=true is how a user deletes an entry of the system.
    return AtomicFile::write(mine,
                             "[Desktop Entry]\nType=Application\nName="
                                 + fileName.chopped(8).toUtf8().replace('\n', ' ') + "\nHidden=true\n",
                             AtomicFile::Folders::make);
}

bool remove(const QString& name)
{
    for (const Item& item : read()) {
        if (item.name == name)
            return removeFile(item.file) == 0;
    }
    return false;
}

} // namespace AutostartItems
