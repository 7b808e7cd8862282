#include "LaunchpadDock.h"

#include "Admin.h"
#include "AtomicFile.h"
#include "DesktopEntries.h"
#include "DockFavourites.h"
#include "Launchpad.h"
#include "Localization.h"
#include "Plist.h"
#include "Roots.h"
#include "SessionDesktop.h"
#include "Tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QStandardPaths>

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

bool writeFile(const QString& path, const QByteArray& bytes)
{
    return AtomicFile::write(path, bytes) == 0;
}

bool writeScript(const QString& path)
{
    return writeFile(path, script())
        && QFile::setPermissions(path,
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
    const QString app = Admin::shellQuote(QCoreApplication::applicationFilePath());
    const QString pgrep = QStandardPaths::findExecutable(QStringLiteral("pgrep"));
    QString text = QStringLiteral("#!/bin/sh\n"
                                  "# Quelda Toolkit launchpad stub: notify Quelda if running, otherwise launch it\n");
    // Only this user's running copy counts: another user's must not swallow the click.
    // The knock is the launcher notification: the running application's launcher
    // answers on its socket.
    if (!pgrep.isEmpty())
        text += QStringLiteral("if %1 -x -u \"$(id -u)\" QueldaToolkit >/dev/null; then\n"
                               "  exec %2 --toggle-launchpad\n"
                               "else\n"
                               "  exec %2 --launchpad\n"
                               "fi\n")
                    .arg(Admin::shellQuote(pgrep), app);
    else
        text += QStringLiteral("exec %1 --launchpad\n").arg(app);
    return text.toUtf8();
}

QString entryId()
{
    return Launchpad::identifier() + QStringLiteral(".desktop");
}

QString entryPath()
{
    return Roots::inHome(QStringLiteral(".local/share/applications/")) + entryId();
}

QByteArray entry(const QString& stub)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Icon=%3\n"
                          "Terminal=false\n"
                          "StartupNotify=false\n"
                          "Categories=Utility;\n")
        .arg(title(), DesktopEntries::execQuote(stub + QStringLiteral("/Contents/MacOS/launchpad")),
             stub + QStringLiteral("/Contents/Resources/Icon.png"))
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
    // The icon is kept inside the bundle; the registration with the application
    // database is the stub's own desktop entry, which names it. Neither result
    // counts, as on the desktop the stub was written for.
    QDir().mkpath(path + QStringLiteral("/Contents/Resources"));
    icon().save(path + QStringLiteral("/Contents/Resources/Icon.png"), "PNG");
    QDir().mkpath(QFileInfo(entryPath()).absolutePath());
    writeFile(entryPath(), entry(path));
    return {path, {}};
}

bool inDock()
{
    return existing() && QFileInfo::exists(entryPath()) && DockFavourites::get().contains(entryId());
}

QString dockUnavailable()
{
    if (DockFavourites::available())
        return {};
    const QString name = SessionDesktop::name();
    if (SessionDesktop::gnomeShell())
        return L("没有找到 GNOME Shell 的收藏设置（org.gnome.shell），程序坞放不进启动台。");
    if (name.isEmpty())
        return L("没有识别出正在运行的桌面，不知道把启动台放进哪个程序坞。");
    return L("{0} 的面板不能由本应用添加图标；“启动台”已在应用列表里，可以从那里把它固定到面板上。", name);
}

QString addToDock()
{
    const Installed stub = install();
    if (!stub.error.isEmpty())
        return stub.error;
    if (const QString why = dockUnavailable(); !why.isEmpty())
        return why;
    if (inDock())
        return {};
    // First in the Dock, the rest in their order.
    QStringList apps = DockFavourites::get();
    apps.removeAll(entryId());
    apps.prepend(entryId());
    if (!DockFavourites::set(apps))
        return L("程序坞没有接受启动台");
    // GNOME shows a favourite at once; the request is recorded all the same.
    Tools::run(QStringLiteral("/usr/bin/killall"), {QStringLiteral("Dock")});
    return {};
}

} // namespace LaunchpadDock
