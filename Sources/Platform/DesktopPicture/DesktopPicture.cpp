/*
 * Reads and sets the desktop picture through a pair of functions chosen for the running session.
 * backend() prefers a complete override, else desktopBackend() maps the session to GSettings,
 * Xfconf or a desktop's own tool, ending in a backend that reads nothing and fails every write.
 * Writers pass an absolute path or its URI to the store and then ask their own reader what is
 * there, so readers must turn stored text back into the same form of path. The lock screen
 * functions go to KdeConfig directly and take no notice of an override.
 */
#include "DesktopPicture.h"

#include "DesktopTool.h"
#include "GioSettings.h"
#include "KdeConfig.h"
#include "PathBytes.h"
#include "Roots.h"
#include "SessionDesktop.h"
#include "Xfconf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace DesktopPicture {

namespace {

using Kind = SessionDesktop::Kind;

// Guards `overridden`, which one thread may replace while a worker is asking for the backend.
QMutex overrideMutex;
Backend overridden;

// A configuration file of the desktop is outside data: one larger than this is
// not read.
constexpr qint64 maxConfigBytes = 1024 * 1024;

// Writing and comparing both go through this, so a relative path is resolved against the current
// folder in the same way each time.
QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

QString uriOf(const QString& path)
{
    return QUrl::fromLocalFile(absolute(path)).toString(QUrl::FullyEncoded);
}

Failure refused(const QString& detail = {})
{
    return {Failure::Kind::refused, detail};
}

// What the desktop shows after a write decides whether it worked.
std::optional<Failure> readBack(const Backend& b, const QString& path)
{
    // A reader that finds nothing compares unequal to the path, so a vanished setting counts as
    // not kept.
    return b.read() == absolute(path) ? std::nullopt : std::optional(Failure{Failure::Kind::notKept, {}});
}

QString toolMessage(const Process::Result& r)
{
    // A tool that did not start has written no error text, so a message is supplied here.
    if (!r.started)
        return QStringLiteral("the desktop's tool could not be started");
    return QString::fromUtf8(r.err.left(500)).trimmed();
}

// The exit status alone isn't enough: it means nothing when the tool did not start or ran out of
// time.
bool succeeded(const Process::Result& r)
{
    return r.started && !r.timedOut && r.exitStatus == 0;
}

QString configHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// Nothing means unreadable or too large; an empty file gives an empty array instead.
std::optional<QByteArray> readConfig(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxConfigBytes)
        return std::nullopt;
    return f.readAll();
}

// --- GSettings: GNOME and its relatives, Cinnamon, MATE ---------------------------

Backend gsettingsBackend(const QString& schema, const QString& key, bool asUri)
{
    Backend b;
    // The stored text may be a URI or a plain path, as pathFromUri() takes both; this lets one
    // reader serve desktops that keep either form.
    b.read = [schema, key]() -> std::optional<QString> {
        const auto v = GioSettings::get(schema, key);
        return v ? pathFromUri(v->toString()) : std::nullopt;
    };
    // The reader is captured by value, so the write function stays complete when the Backend is
    // copied or taken apart.
    b.write = [schema, key, asUri, read = b.read](const QString& path) -> std::optional<Failure> {
        const QString value = asUri ? uriOf(path) : absolute(path);
        if (!GioSettings::set(schema, key, value))
            return Failure{Failure::Kind::notKept, {}};
        // Newer GNOME shows a picture of its own while it is dark.
        const QString dark = key + QStringLiteral("-dark");
        // Only schemas that have the dark key get a second write; without the test the others
        // would fail on a key they don't know.
        if (GioSettings::has(schema, dark) && !GioSettings::set(schema, dark, value))
            return Failure{Failure::Kind::notKept, {}};
        // readBack() calls only the reader, so the write half of this temporary Backend can stay
        // empty.
        return readBack({read, {}}, path);
    };
    return b;
}

// --- XFCE: one picture per monitor and workspace -------------------------------------

const QString xfceChannel = QStringLiteral("xfce4-desktop");

QStringList xfceImageProperties()
{
    // Selects the picture properties among the channel's others:
    // "/backdrop/screen0/monitorHDMI-1/workspace0/last-image" matches, while another property of
    // the same workspace does not.
    static const QRegularExpression pattern(
        QStringLiteral("^/backdrop/screen\\d+/monitor[^/]+/workspace\\d+/last-image$"));
    QStringList out;
    for (const QString& p : Xfconf::list(xfceChannel)) {
        if (pattern.match(p).hasMatch())
            out.append(p);
    }
    // Sorting makes the first entry the same one on each call, so reading before and after a write
    // looks at the same monitor and workspace.
    out.sort();
    return out;
}

Backend xfceBackend()
{
    Backend b;
    // One property stands for all of them when reading, while the write below sets each.
    b.read = []() -> std::optional<QString> {
        const QStringList props = xfceImageProperties();
        if (props.isEmpty())
            return std::nullopt;
        const auto v = Xfconf::read(xfceChannel, props.front());
        return v ? pathFromUri(*v) : std::nullopt;
    };
    b.write = [read = b.read](const QString& path) -> std::optional<Failure> {
        const QStringList props = xfceImageProperties();
        // xfdesktop names a property for each monitor and workspace it has shown.
        if (props.isEmpty())
            return refused(QStringLiteral("xfdesktop has no backdrop settings yet"));
        // Stops at the first property that is refused; those before it already have the new
        // picture.
        for (const QString& p : props) {
            if (!Xfconf::write(xfceChannel, p, QStringLiteral("string"), absolute(path)))
                return refused(QStringLiteral("xfconf-query did not take ") + p);
        }
        return readBack({read, {}}, path);
    };
    return b;
}

// --- KDE Plasma ------------------------------------------------------------------------

// KConfig's escapes of a value: \s \t \n \r \\.
QString unescapeKConfig(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out.append(value[i]);
            continue;
        }
        // Takes the character after the backslash and moves past it. Thus `a\sb` gives "a b", a
        // doubled backslash gives one, and an unknown escape gives its own letter.
        const QChar c = value[++i];
        out.append(c == u's'       ? QChar(u' ')
                       : c == u't' ? QChar(u'\t')
                       : c == u'n' ? QChar(u'\n')
                       : c == u'r' ? QChar(u'\r')
                                   : c);
    }
    return out;
}

// The image of the first desktop in Plasma's applets file.
std::optional<QString> plasmaImage()
{
    const auto bytes = readConfig(configHome() + QStringLiteral("/plasma-org.kde.plasma.desktop-appletsrc"));
    if (!bytes)
        return std::nullopt;
    bool inImageGroup = false;
    for (const QByteArray& raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            // Only the tail is compared, because the groups in front of it carry the number of the
            // containment, as in "[Containments][1][Wallpaper][org.kde.image][General]".
            inImageGroup = line.endsWith(QLatin1String("[Wallpaper][org.kde.image][General]"));
            continue;
        }
        // The first such entry decides, even when its text can't be turned into a path. Six is the
        // length of "Image=".
        if (inImageGroup && line.startsWith(QLatin1String("Image=")))
            return pathFromUri(unescapeKConfig(line.mid(6)));
    }
    return std::nullopt;
}

Backend plasmaBackend()
{
    Backend b;
    b.read = &plasmaImage;
    b.write = [](const QString& path) -> std::optional<Failure> {
        // The tool gets the path as an argument of its own, so spaces and quotes in it need no
        // treatment.
        const Process::Result r = DesktopTool::run(QStringLiteral("plasma-apply-wallpaperimage"), {absolute(path)});
        if (!succeeded(r))
            return refused(toolMessage(r));
        return readBack({&plasmaImage, {}}, path);
    };
    return b;
}

// --- LXQt ----------------------------------------------------------------------------

std::optional<QString> lxqtImage()
{
    const QString file = configHome() + QStringLiteral("/pcmanfm-qt/lxqt/settings.conf");
    // The size is tested up front because QSettings takes a file name and does its own reading.
    if (!QFileInfo(file).isFile() || QFileInfo(file).size() > maxConfigBytes)
        return std::nullopt;
    const QSettings settings(file, QSettings::IniFormat);
    const QVariant v = settings.value(QStringLiteral("Desktop/Wallpaper"));
    // QSettings parses an unquoted text with commas as a list; such a value isn't a QString and
    // counts as no picture.
    return v.typeId() == QMetaType::QString ? pathFromUri(v.toString()) : std::nullopt;
}

Backend lxqtBackend()
{
    Backend b;
    b.read = &lxqtImage;
    b.write = [](const QString& path) -> std::optional<Failure> {
        const Process::Result r =
            DesktopTool::run(QStringLiteral("pcmanfm-qt"), {QStringLiteral("--set-wallpaper=") + absolute(path)});
        if (!succeeded(r))
            return refused(toolMessage(r));
        return readBack({&lxqtImage, {}}, path);
    };
    return b;
}

// Reading gives nothing and writing names the desktop, so callers can use any backend without
// testing first whether one exists.
Backend unsupportedBackend()
{
    return {[] { return std::optional<QString>(); },
            [](const QString&) {
                return std::optional(Failure{Failure::Kind::unsupported, SessionDesktop::name()});
            }};
}

// The desktop picture key of a GSettings desktop, where its schema is installed.
std::optional<Backend> installedGsettings(const QString& schema, const QString& key, bool uri)
{
    if (GioSettings::available() && GioSettings::has(schema, key))
        return gsettingsBackend(schema, key, uri);
    return std::nullopt;
}

Backend desktopBackend()
{
    // Stays empty when the schema or key is absent. The other desktops return directly, and each
    // case whose tool is missing falls through to the unsupported backend.
    std::optional<Backend> gsettings;
    switch (SessionDesktop::kind()) {
    case Kind::gnome:
        gsettings =
            installedGsettings(QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"), true);
        break;
    case Kind::cinnamon:
        gsettings =
            installedGsettings(QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), true);
        break;
    case Kind::mate:
        gsettings =
            installedGsettings(QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), false);
        break;
    case Kind::xfce:
        if (Xfconf::available())
            return xfceBackend();
        break;
    case Kind::kde:
        if (!DesktopTool::find(QStringLiteral("plasma-apply-wallpaperimage")).isEmpty())
            return plasmaBackend();
        break;
    case Kind::lxqt:
        if (!DesktopTool::find(QStringLiteral("pcmanfm-qt")).isEmpty())
            return lxqtBackend();
        break;
    case Kind::none:
    case Kind::other: break;
    }
    return gsettings ? *gsettings : unsupportedBackend();
}

// Plasma's screen locker keeps a wallpaper of its own.
const QString lockerFile = QStringLiteral("kscreenlockerrc");
// Nested groups, outermost first; reading, writing and removing must all use this same path.
const QStringList lockerImageGroups = {QStringLiteral("Greeter"), QStringLiteral("Wallpaper"),
                                       QStringLiteral("org.kde.image"), QStringLiteral("General")};

} // namespace

std::optional<QString> pathFromUri(QString uri)
{
    uri = uri.trimmed();
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (uri.size() >= 2 && uri.startsWith(u'\'') && uri.endsWith(u'\''))
        uri = uri.mid(1, uri.size() - 2);
    // A plain path is taken before any URL parsing, so a '%' or '#' in a file name stays an
    // ordinary character.
    if (uri.startsWith(u'/'))
        return QDir::cleanPath(uri);
    // Desktops store URIs with and without percent escapes (Plasma keeps spaces as they
    // are), so the parse is tolerant.
    const QUrl url(uri, QUrl::TolerantMode);
    const QString path = url.isValid() ? PathBytes::fromFileUrl(url) : QString();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

Backend backend()
{
    {
        // The lock covers only the copy. Looking for the desktop's own backend, and calling
        // whichever one is returned, happens without it.
        QMutexLocker lock(&overrideMutex);
        // Both functions are needed; an override with just one of them is ignored.
        if (overridden.read && overridden.write)
            return overridden;
    }
    return desktopBackend();
}

void setBackend(Backend b)
{
    QMutexLocker lock(&overrideMutex);
    overridden = std::move(b);
}

bool hasLockScreen()
{
    return SessionDesktop::kind() == Kind::kde && KdeConfig::available();
}

std::optional<QString> lockScreenValue()
{
    return hasLockScreen() ? KdeConfig::read(lockerFile, lockerImageGroups, QStringLiteral("Image")) : std::nullopt;
}

std::optional<Failure> setLockScreen(const QString& path)
{
    if (!hasLockScreen())
        return Failure{Failure::Kind::unsupported, SessionDesktop::name()};
    // The plugin is selected first, since the picture's group belongs to that plugin; if this
    // fails, the picture is not written.
    if (!KdeConfig::write(lockerFile, {QStringLiteral("Greeter")}, QStringLiteral("WallpaperPlugin"),
                          QStringLiteral("org.kde.image"))
        || !KdeConfig::write(lockerFile, lockerImageGroups, QStringLiteral("Image"), uriOf(path)))
        return refused(QStringLiteral("kwriteconfig5 did not take the picture"));
    const auto now = lockScreenValue();
    // The store holds a URI, so it is converted before it is compared with the absolute path.
    if (!now || pathFromUri(*now) != absolute(path))
        return Failure{Failure::Kind::notKept, {}};
    return std::nullopt;
}

bool restoreLockScreen(const std::optional<QString>& value)
{
    if (!hasLockScreen())
        return false;
    // The value goes back exactly as lockScreenValue() gave it, with no conversion; having no
    // value removes the entry.
    return value ? KdeConfig::write(lockerFile, lockerImageGroups, QStringLiteral("Image"), *value)
                 : KdeConfig::remove(lockerFile, lockerImageGroups, QStringLiteral("Image"));
}

} // namespace DesktopPicture
