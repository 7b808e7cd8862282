#include "LaunchpadDock.h"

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

QString dataHome()
{
    const QString set = qEnvironmentVariable("XDG_DATA_HOME");
    return QDir::isAbsolutePath(set) ? set : Roots::inHome(QStringLiteral(".local/share"));
}

} // namespace

QString title()
{
    return L("启动台");
}

QString entryId()
{
    return Launchpad::identifier() + QStringLiteral(".desktop");
}

QString entryPath()
{
    return dataHome() + QStringLiteral("/applications/") + entryId();
}

QString iconPath()
{
    return dataHome() + QStringLiteral("/icons/hicolor/512x512/apps/") + Launchpad::identifier()
        + QStringLiteral(".png");
}

QByteArray entry(const QString& program)
{
    // The entry starts this program with "--launchpad": a running copy's launcher
    // toggles, else the program starts and opens it. TryExec takes the entry off
    // the menus once the program is gone.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2 --launchpad\n"
                          "TryExec=%3\n"
                          "Icon=%4\n"
                          "Terminal=false\n"
                          "StartupNotify=false\n"
                          "Categories=Utility;\n")
        .arg(DesktopEntries::escapeValue(title()), DesktopEntries::execQuote(program),
             DesktopEntries::escapeValue(program), DesktopEntries::escapeValue(iconPath()))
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
    return QFileInfo(entryPath()).isFile() ? std::optional(entryPath()) : std::nullopt;
}

std::optional<QString> oldStub()
{
    const QString folder = Roots::inHome(QStringLiteral("Applications"));
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = folder + u'/' + name;
        if (QFileInfo(name).suffix() == QLatin1String("app") && !QFileInfo(path).isSymLink()
            && identifierOf(path) == Launchpad::identifier())
            return path;
    }
    return std::nullopt;
}

Installed install()
{
    // Earlier versions wrote a small application bundle under ~/Applications for the
    // entry to start; the entry now starts this program itself.
    if (const auto old = oldStub())
        QDir(*old).removeRecursively();
    const QString path = entryPath();
    const auto failed = [&path] { return Installed{path, L("无法写入启动台的桌面入口“{0}”", path)}; };
    // The icon is a file of its own; the entry names it by its path.
    if (!QDir().mkpath(QFileInfo(iconPath()).absolutePath()) || !icon().save(iconPath(), "PNG"))
        return failed();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())
        || !writeFile(path, entry(QCoreApplication::applicationFilePath())))
        return failed();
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
