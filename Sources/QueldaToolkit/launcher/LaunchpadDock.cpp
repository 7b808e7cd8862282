#include "LaunchpadDock.h"

#include "BundleInfo.h"
#include "Launchpad.h"
#include "Localization.h"
#include "Plist.h"
#include "PreferenceDomain.h"
#include "Roots.h"
#include "Tools.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>
#include <QUrl>

namespace LaunchpadDock {

namespace {

constexpr qint64 maxInfoBytes = 1024 * 1024;

std::optional<QString> identifierOf(const QString& bundle)
{
    const auto info = Plist::readFile(bundle + QStringLiteral("/Contents/Info.plist"), maxInfoBytes);
    if (!info || info->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant id = info->toMap().value(QStringLiteral("CFBundleIdentifier"));
    return id.typeId() == QMetaType::QString ? std::optional<QString>(id.toString()) : std::nullopt;
}

PreferenceDomain& dock()
{
    return PreferenceDomain::named(QStringLiteral("com.apple.dock"));
}

QString standardised(const QString& path)
{
    return QDir::cleanPath(path);
}

// The tile's file path, when it has the three levels this record is read by.
std::optional<QString> tilePath(const QVariant& tile)
{
    if (tile.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant data = tile.toMap().value(QStringLiteral("tile-data"));
    if (data.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant file = data.toMap().value(QStringLiteral("file-data"));
    if (file.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant url = file.toMap().value(QStringLiteral("_CFURLString"));
    if (url.typeId() != QMetaType::QString)
        return std::nullopt;
    const QUrl parsed(url.toString());
    if (!parsed.isValid() || !parsed.isLocalFile())
        return std::nullopt;
    return standardised(parsed.toLocalFile());
}

// The persistent-apps record: missing, a list of dictionaries (filled in), or
// something else, which is left as it is.
enum class Record { absent, tiles, foreign };
Record dockApps(QVariantList& tiles)
{
    const auto value = dock().object(QStringLiteral("persistent-apps"));
    if (!value)
        return Record::absent;
    if (value->typeId() != QMetaType::QVariantList)
        return Record::foreign;
    tiles = value->toList();
    for (const QVariant& tile : tiles)
        if (tile.typeId() != QMetaType::QVariantMap)
            return Record::foreign;
    return Record::tiles;
}

bool writeScript(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script()) < 0 || !file.commit())
        return false;
    return QFile::setPermissions(path,
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

} // namespace

QString title()
{
    return L("启动台");
}

QVariantMap infoPlist()
{
    return {
        {QStringLiteral("CFBundleIdentifier"), Launchpad::identifier()},
        {QStringLiteral("CFBundleName"), title()},
        {QStringLiteral("CFBundleDisplayName"), title()},
        {QStringLiteral("CFBundleExecutable"), QStringLiteral("launchpad")},
        {QStringLiteral("CFBundlePackageType"), QStringLiteral("APPL")},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
        {QStringLiteral("CFBundleVersion"), QStringLiteral("1")},
        {QStringLiteral("LSUIElement"), true},
        {QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("13.0")},
    };
}

QByteArray script()
{
    const QString own = BundleInfo::string(QStringLiteral("CFBundleIdentifier"))
                            .value_or(QString::fromLatin1(Defaults::bundleIdentifier));
    // Only this user's running copy counts: another user's must not swallow the click.
    return QStringLiteral("#!/bin/sh\n"
                          "# Quelda Toolkit launchpad stub: notify Quelda if running, otherwise launch it\n"
                          "if /usr/bin/pgrep -x -u \"$(id -u)\" QueldaToolkit >/dev/null; then\n"
                          "  /usr/bin/notifyutil -p %1\n"
                          "else\n"
                          "  /usr/bin/open -b %2 --args --launchpad\n"
                          "fi\n")
        .arg(Launchpad::identifier(), own)
        .toUtf8();
}

QImage icon()
{
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Drawn top-down: the gradient at −90° runs from the top colour to the bottom one.
    QLinearGradient gradient(0, 50, 0, 462);
    gradient.setColorAt(0, QColor::fromRgbF(0.16f, 0.20f, 0.36f));
    gradient.setColorAt(1, QColor::fromRgbF(0.08f, 0.09f, 0.18f));
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(50, 50, 412, 412), 92, 92);
    const QColor colours[] = {QColor(255, 59, 48), QColor(255, 149, 0),  QColor(255, 204, 0),
                              QColor(52, 199, 89), QColor(48, 176, 199), QColor(0, 122, 255),
                              QColor(88, 86, 214), QColor(175, 82, 222), QColor(255, 45, 85)};
    for (int i = 0; i < 9; ++i) {
        p.setBrush(colours[i]);
        // Lower-left corners counted from the bottom; row 0 is the top row.
        const double x = 113 + 104 * (i % 3), yBottom = 113 + 104 * (2 - i / 3);
        p.drawRoundedRect(QRectF(x, 512 - yBottom - 78, 78, 78), 20, 20);
    }
    return image;
}

std::optional<QString> existing()
{
    const QString folder = Roots::inHome(QStringLiteral("Applications"));
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFileInfo(name).suffix() != QLatin1String("app"))
            continue;
        const QString path = folder + u'/' + name;
        if (identifierOf(path) == Launchpad::identifier())
            return path;
    }
    return std::nullopt;
}

Installed install()
{
    if (const auto old = existing())
        QDir(*old).removeRecursively();
    const QString path = Roots::inHome(QStringLiteral("Applications/") + title() + QStringLiteral(".app"));
    const QFileInfo there(path);
    if (there.exists() || there.isSymLink()) {
        // Something of the user's own stands where the stub goes: never replaced. A
        // bundle without a readable Info.plist is an interrupted write of ours.
        if (!there.isDir() || there.isSymLink() || identifierOf(path).has_value())
            return {path, L("“{0}”已存在，无法写入启动台小程序", path)};
        QDir(path).removeRecursively();
    }
    const auto failed = [&path] { return Installed{path, L("无法写入启动台小程序“{0}”", path)}; };
    if (!QDir().mkpath(path + QStringLiteral("/Contents/MacOS")))
        return failed();
    if (!Plist::writeFile(path + QStringLiteral("/Contents/Info.plist"), infoPlist(), Plist::Format::Xml))
        return failed();
    if (!writeScript(path + QStringLiteral("/Contents/MacOS/launchpad")))
        return failed();
    // The workspace's custom icon and the registration with the application
    // database have no counterpart here: the icon is kept inside the bundle and
    // both requests are recorded.
    QDir().mkpath(path + QStringLiteral("/Contents/Resources"));
    icon().save(path + QStringLiteral("/Contents/Resources/Icon.png"), "PNG");
    Tools::recordRequest(QStringLiteral("seticon ") + path);
    Tools::recordRequest(QStringLiteral("lsregister -f ") + path);
    return {path, {}};
}

bool inDock()
{
    const auto stub = existing();
    if (!stub)
        return false;
    QVariantList tiles;
    if (dockApps(tiles) != Record::tiles)
        return false;
    const QString target = standardised(*stub);
    for (const QVariant& tile : tiles)
        if (tilePath(tile) == target)
            return true;
    return false;
}

QString addToDock()
{
    const Installed stub = install();
    if (!stub.error.isEmpty())
        return stub.error;
    if (inDock())
        return {};
    // A record this program cannot read is left as it is, and so is the Dock.
    PreferenceDomain& domain = dock();
    if (QFileInfo::exists(domain.filePath()) && !domain.exists())
        return {};
    QVariantList tiles;
    if (dockApps(tiles) == Record::foreign)
        return {};
    const QVariantMap fileData{{QStringLiteral("_CFURLString"), QUrl::fromLocalFile(stub.path).toString()},
                               {QStringLiteral("_CFURLStringType"), 15}};
    const QVariantMap tile{
        {QStringLiteral("tile-type"), QStringLiteral("file-tile")},
        {QStringLiteral("tile-data"),
         QVariantMap{{QStringLiteral("file-label"), title()}, {QStringLiteral("file-data"), fileData}}}};
    tiles.prepend(tile);
    domain.set(QStringLiteral("persistent-apps"), tiles);
    // Through the tools table this only records the request.
    Tools::run(QStringLiteral("/usr/bin/killall"), {QStringLiteral("Dock")});
    return {};
}

} // namespace LaunchpadDock
