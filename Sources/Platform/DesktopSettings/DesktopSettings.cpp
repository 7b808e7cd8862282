/*
 * Translates pairs of domain and key into the running desktop's own settings, both ways. lookup()
 * finds the pair's row and calls its binder with the session kind; the binder answers with an
 * availability and, where the setting can be reached, closures for reading and writing it. The
 * public functions build this afresh on each call, so nothing found out about the desktop is kept
 * between calls. For a write, an invalid QVariant stands for removing the value, which the binders
 * turn into a reset or a default. The one thing stored on our side is the light theme's name that
 * themeFor() keeps in a file.
 */
#include "DesktopSettings.h"

#include "AtomicFile.h"
#include "DesktopTool.h"
#include "GioSettings.h"
#include "KdeConfig.h"
#include "Plist.h"
#include "PointerSpeed.h"
#include "Roots.h"
#include "SessionDesktop.h"
#include "Xfconf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>

namespace DesktopSettings {

namespace {

using Kind = SessionDesktop::Kind;
using Why = Availability::Why;

// Any of the three may be empty, so callers test before calling. read gives nothing when the
// desktop has no matching value, write takes an invalid value as a request for the default, and
// image tells what a value becomes once it is stored.
struct Binding {
    std::function<std::optional<QVariant>()> read;
    std::function<bool(const QVariant&)> write;
    std::function<QVariant(const QVariant&)> image;
};

// The binding is left empty for a setting that can't be reached; the availability then says why.
struct Lookup {
    Availability availability;
    Binding binding;
};

Lookup bridged(Binding b)
{
    return {{Why::bridged, {}}, std::move(b)};
}

// Keeps two cases apart: no desktop is running at all, or one is running that has no counterpart
// for the key.
Lookup none(Kind kind)
{
    return {{kind == Kind::none ? Why::noDesktop : Why::desktop, {}}, {}};
}

// For a desktop that could have the setting if `component` were there; its name travels in the
// availability.
Lookup missing(const QString& component)
{
    return {{Why::component, component}, {}};
}

// GNOME's relatives keep their settings in GSettings; a key counts where its
// schema is installed and the store keeps what is written.
bool gs(const QString& schema, const QString& key)
{
    return GioSettings::available() && GioSettings::has(schema, key);
}

// Strict on the type: a number 1 or a text "true" is no Boolean here, so the writers that use this
// refuse them.
bool isBool(const QVariant& v)
{
    return v.typeId() == QMetaType::Bool;
}

// One place a Boolean setting lives; a setting may live in several (the file
// chooser's and the file manager's show-hidden).
struct BoolPlace {
    std::function<std::optional<bool>()> read;
    std::function<bool(std::optional<bool>)> write; // nothing: the default back
};

// A key that is absent or of another type reads as nothing rather than as false.
BoolPlace gsPlace(const QString& schema, const QString& key)
{
    return {[schema, key]() -> std::optional<bool> {
                const auto v = GioSettings::get(schema, key);
                return v && isBool(*v) ? std::optional<bool>(v->toBool()) : std::nullopt;
            },
            [schema, key](std::optional<bool> on) {
                // Resetting differs from writing the default value: the key goes back to whatever
                // the schema says.
                return on ? GioSettings::set(schema, key, *on) : GioSettings::reset(schema, key);
            }};
}

// A property that isn't set reads as `byDefault`, so this place gives a value in each case, unlike
// gsPlace().
BoolPlace xfPlace(const QString& channel, const QString& property, bool byDefault)
{
    return {[channel, property, byDefault]() -> std::optional<bool> {
                const auto v = Xfconf::read(channel, property);
                return v ? *v == QLatin1String("true") : byDefault;
            },
            [channel, property](std::optional<bool> on) {
                return on ? Xfconf::write(channel, property, QStringLiteral("bool"),
                                          *on ? QStringLiteral("true") : QStringLiteral("false"))
                          : Xfconf::reset(channel, property);
            }};
}

// Text other than "true", in any case of letters, counts as false; a missing entry reads as
// `byDefault`.
BoolPlace kdePlace(const QString& file, const QStringList& groups, const QString& key, bool byDefault)
{
    return {[file, groups, key, byDefault]() -> std::optional<bool> {
                const auto v = KdeConfig::read(file, groups, key);
                return v ? v->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 : byDefault;
            },
            [file, groups, key](std::optional<bool> on) {
                const bool done = on
                    ? KdeConfig::write(file, groups, key, *on ? QStringLiteral("true") : QStringLiteral("false"),
                                       QStringLiteral("bool"))
                    : KdeConfig::remove(file, groups, key);
                // Announced only after a change that succeeded, for removals as well as writes.
                if (done)
                    KdeConfig::announceSettingsChanged();
                return done;
            }};
}

// A Boolean read from the first place and written to all of them.
Lookup boolPlaces(Kind kind, const QList<BoolPlace>& places)
{
    // Without any place to keep the value there is nothing to bind, and front() below needs at
    // least one.
    if (places.isEmpty())
        return none(kind);
    return bridged({[places]() -> std::optional<QVariant> {
                        const auto v = places.front().read();
                        return v ? std::optional<QVariant>(*v) : std::nullopt;
                    },
                    [places](const QVariant& value) {
                        // Tested before the first write, so a value of the wrong type changes none
                        // of the places.
                        if (value.isValid() && !isBool(value))
                            return false;
                        const std::optional<bool> on = value.isValid() ? std::optional(value.toBool()) : std::nullopt;
                        // In the loop the write stands before `&& all`, so a failure in one place
                        // does not stop the later ones from being written. The result is true only
                        // if all of them took it.
                        bool all = true;
                        for (const BoolPlace& p : places)
                            all = p.write(on) && all;
                        return all;
                    },
                    {}});
}

// A text setting that stands for a few values of the domain's key, both ways.
Lookup gsChoices(const QString& schema, const QString& key, const QList<QPair<QVariant, QString>>& choices)
{
    auto read = [schema, key, choices]() -> std::optional<QVariant> {
        const auto v = GioSettings::get(schema, key);
        for (const auto& [ours, theirs] : choices) {
            // A key that can't be read compares unequal to each choice, and a text outside the
            // list also ends as nothing.
            if (v == QVariant(theirs))
                return ours;
        }
        return std::nullopt;
    };
    auto write = [schema, key, choices](const QVariant& value) {
        if (!value.isValid())
            return GioSettings::reset(schema, key);
        for (const auto& [ours, theirs] : choices) {
            // Numbers are compared by their integer value, so a 4 held in another numeric type
            // still finds the choice stored as qint64(4).
            if (ours == value
                || (Plist::isNumber(ours) && Plist::isNumber(value) && ours.toLongLong() == value.toLongLong()))
                return GioSettings::set(schema, key, theirs);
        }
        // A value without a counterpart is refused, and the desktop's setting stays as it was.
        return false;
    };
    return bridged({read, write, {}});
}

// --- Dark mode -----------------------------------------------------------------

const QString darkValue = QStringLiteral("Dark");

// Light has no value of its own: it is expressed by the absence of one, so reading a light desktop
// gives nothing.
std::optional<QVariant> darkIf(bool dark)
{
    return dark ? std::optional<QVariant>(darkValue) : std::nullopt;
}

// Everything except the text "Dark" asks for light, and that includes the invalid value of a
// removal.
bool wantsDark(const QVariant& value)
{
    return value.typeId() == QMetaType::QString && value.toString() == darkValue;
}

// Desktops without a colour preference go dark through a theme's dark variant.
bool themeIsDark(const QString& theme)
{
    return theme.contains(QLatin1String("dark"), Qt::CaseInsensitive);
}

bool themeInstalled(const QString& theme)
{
    // The home folder ends in .themes and holds themes directly, while the data folders hold them
    // under "themes"; that is why two paths are tried for each.
    QStringList folders{Roots::home() + QStringLiteral("/.themes")};
    folders += QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& f : folders) {
        if (QDir(f + QStringLiteral("/themes/") + theme).exists() || QDir(f + u'/' + theme).exists())
            return true;
    }
    return false;
}

// The dark theme used where the user's theme has no dark variant; GTK carries it.
const QString fallbackDark = QStringLiteral("Adwaita-dark");

// Where the user's theme had no dark variant, the light theme it replaced is kept
// in a file of ours, one per place the theme lives, so that turning dark mode off
// gives the user's own theme back rather than GTK's.
QString replacedThemeFile(const QString& place)
{
    // `place` is the GSettings schema or the Xfconf channel. With "xsettings" the file is
    // "light-theme-xsettings", so two desktops used in turn don't overwrite each other's memory.
    return Roots::home() + QStringLiteral("/.local/state/QueldaToolkit/light-theme-") + place;
}

// The file is the user's to change: only a short name without separators or
// control characters counts.
QString replacedTheme(const QString& place)
{
    QFile f(replacedThemeFile(place));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // At most 256 bytes are read, however large the file has become, and a trailing newline is
    // trimmed.
    const QString name = QString::fromUtf8(f.read(256)).trimmed();
    // The name is written back as the desktop's theme, so anything that could act as a path, or is
    // empty, is treated as if nothing had been remembered.
    const bool plain = !name.isEmpty() && !name.contains(u'/') && name != u".." && name != u"."
        && std::none_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    return plain ? name : QString();
}

void keepReplacedTheme(const QString& place, const QString& theme)
{
    const QString file = replacedThemeFile(place);
    // An empty theme means forget: the file is removed instead of being written empty.
    if (theme.isEmpty())
        return (void)QFile::remove(file);
    AtomicFile::write(file, theme.toUtf8(), AtomicFile::Folders::make);
}

// The theme that gives the wanted look from the current one: its dark variant
// (spelt "-dark" or "-Dark") where installed, else GTK's dark theme, remembering
// what it replaced; going light, the theme GTK's dark one replaced, else the name
// without its dark suffix where installed, else GTK's light theme.
QString themeFor(const QString& place, const QString& current, bool dark)
{
    // The theme already has the wanted look, so it stays and the remembered name is left alone.
    // Without this, asking for dark twice would remember the dark theme as the one to return to.
    if (themeIsDark(current) == dark)
        return current;
    if (dark) {
        // For "Sand" this tries "Sand-dark", then "Sand-Dark". Nothing is remembered in that case,
        // because dropping the suffix leads back to "Sand".
        for (const QString& suffix : {QStringLiteral("-dark"), QStringLiteral("-Dark")}) {
            if (themeInstalled(current + suffix))
                return current + suffix;
        }
        keepReplacedTheme(place, current);
        return fallbackDark;
    }
    // The remembered name counts only while the fallback is still in use; if the user has since
    // picked another dark theme, it no longer says what that one replaced. It must be read before
    // the next line deletes it.
    const QString replaced = current == fallbackDark ? replacedTheme(place) : QString();
    keepReplacedTheme(place, {});
    if (!replaced.isEmpty())
        return replaced;
    QString light = current;
    // Every "-dark" goes, in any case of letters: "Sand-Dark-Blue" gives "Sand-Blue". A name that
    // is dark without this spelling comes out unchanged and so ends at GTK's light theme.
    light.remove(QStringLiteral("-dark"), Qt::CaseInsensitive);
    return !light.isEmpty() && light != current && themeInstalled(light) ? light : QStringLiteral("Adwaita");
}

Lookup gsTheme(const QString& schema)
{
    const QString key = QStringLiteral("gtk-theme");
    // The schema doubles as the `place` under which a replaced theme is remembered.
    return bridged({[schema, key] {
                        const auto v = GioSettings::get(schema, key);
                        return darkIf(v && themeIsDark(v->toString()));
                    },
                    [schema, key](const QVariant& value) {
                        // The present theme has to be read before the write, since the new name is
                        // derived from it.
                        const QString current = GioSettings::get(schema, key).value_or(QString()).toString();
                        return GioSettings::set(schema, key, themeFor(schema, current, wantsDark(value)));
                    },
                    {}});
}

Lookup darkStyle(Kind kind)
{
    switch (kind) {
    case Kind::gnome: {
        // This desktop has a real preference, so no theme is renamed. A removal writes "default",
        // the same as any request that isn't for dark.
        const QString schema = QStringLiteral("org.gnome.desktop.interface"), key = QStringLiteral("color-scheme");
        if (!gs(schema, key))
            return none(kind);
        return bridged(
            {[schema, key] { return darkIf(GioSettings::get(schema, key) == QVariant(QStringLiteral("prefer-dark"))); },
             [schema, key](const QVariant& value) {
                 return GioSettings::set(schema, key,
                                         wantsDark(value) ? QStringLiteral("prefer-dark") : QStringLiteral("default"));
             },
             {}});
    }
    case Kind::cinnamon:
    case Kind::mate: {
        // Both desktops use the same key under their own schema and share gsTheme(), so their
        // replaced themes are kept apart by the schema's name.
        const QString schema = kind == Kind::mate ? QStringLiteral("org.mate.interface")
                                                  : QStringLiteral("org.cinnamon.desktop.interface");
        return gs(schema, QStringLiteral("gtk-theme")) ? gsTheme(schema) : none(kind);
    }
    case Kind::xfce: {
        if (!Xfconf::available())
            return missing(QStringLiteral("xfconf-query"));
        const QString channel = QStringLiteral("xsettings"), property = QStringLiteral("/Net/ThemeName");
        // An unset theme name reads as an empty text, which is not dark.
        return bridged(
            {[channel, property] { return darkIf(themeIsDark(Xfconf::read(channel, property).value_or(QString()))); },
             [channel, property](const QVariant& value) {
                 const QString current = Xfconf::read(channel, property).value_or(QString());
                 return Xfconf::write(channel, property, QStringLiteral("string"),
                                      themeFor(channel, current, wantsDark(value)));
             },
             {}});
    }
    case Kind::kde: {
        // A colour scheme is applied by Plasma's own tool, which copies its colours
        // into kdeglobals and tells every application.
        if (!KdeConfig::available() || DesktopTool::find(QStringLiteral("plasma-apply-colorscheme")).isEmpty())
            return missing(QStringLiteral("plasma-apply-colorscheme"));
        // Any scheme with "dark" in its name reads as dark, but writing knows just the two Breeze
        // schemes.
        return bridged({[] {
                            const auto scheme =
                                KdeConfig::read(QStringLiteral("kdeglobals"), {QStringLiteral("General")},
                                                QStringLiteral("ColorScheme"));
                            return darkIf(scheme && themeIsDark(*scheme));
                        },
                        [](const QVariant& value) {
                            const Process::Result r = DesktopTool::run(
                                QStringLiteral("plasma-apply-colorscheme"),
                                {wantsDark(value) ? QStringLiteral("BreezeDark") : QStringLiteral("BreezeLight")});
                            // The write counts as done only when the tool started, finished in
                            // time and reported success.
                            return r.started && !r.timedOut && r.exitStatus == 0;
                        },
                        {}});
    }
    default: return none(kind);
    }
}

// --- The global domain's other keys -------------------------------------------

Lookup accentColor(Kind kind)
{
    // Each number has one name in the table. An accent of the desktop that has no row, such as
    // teal, reads as nothing, and a number without a row can't be written.
    const QString schema = QStringLiteral("org.gnome.desktop.interface"), key = QStringLiteral("accent-color");
    if (kind != Kind::gnome || !gs(schema, key))
        return none(kind);
    // GNOME's accents by the domain's numbers; graphite is GNOME's slate.
    return gsChoices(schema, key,
                     {{qint64(4), QStringLiteral("blue")},
                      {qint64(5), QStringLiteral("purple")},
                      {qint64(6), QStringLiteral("pink")},
                      {qint64(0), QStringLiteral("red")},
                      {qint64(1), QStringLiteral("orange")},
                      {qint64(2), QStringLiteral("yellow")},
                      {qint64(3), QStringLiteral("green")},
                      {qint64(-1), QStringLiteral("slate")}});
}

// Scroll bars shown always are no overlay scrolling; shown while scrolling and
// automatic both are overlay scrolling.
QVariant scrollImage(const QVariant& value)
{
    // "Always" gives false; any other value, of whatever type, gives true. It serves both as the
    // write's conversion and as the binding's image, so the two agree.
    return QVariant(!(value.typeId() == QMetaType::QString && value.toString() == u"Always"));
}

Lookup scrollBars(Kind kind)
{
    const QString schema = QStringLiteral("org.gnome.desktop.interface"), key = QStringLiteral("overlay-scrolling");
    if (kind != Kind::gnome || !gs(schema, key))
        return none(kind);
    return bridged({[schema, key]() -> std::optional<QVariant> {
                        const auto v = GioSettings::get(schema, key);
                        if (!v || !isBool(*v))
                            return std::nullopt;
                        // Two of our values are stored as true, so "WhenScrolling" comes back as
                        // "Automatic" after being written.
                        return QVariant(v->toBool() ? QStringLiteral("Automatic") : QStringLiteral("Always"));
                    },
                    [schema, key](const QVariant& value) {
                        // The invalid value must be caught before scrollImage(), which would turn
                        // it into true and store that instead of resetting the key.
                        return value.isValid() ? GioSettings::set(schema, key, scrollImage(value))
                                               : GioSettings::reset(schema, key);
                    },
                    &scrollImage});
}

// The desktop kind plays no part: reading gives true and writing is refused.
Lookup extensions(Kind)
{
    return {{Why::alwaysOn, {}},
            {[] { return std::optional<QVariant>(true); }, [](const QVariant&) { return false; }, {}}};
}

Lookup mouseScaling(Kind kind)
{
    const QString schema = QStringLiteral("org.gnome.desktop.peripherals.mouse");
    // Both keys are required, because one scaling value is made from the speed and the profile
    // together.
    if (kind != Kind::gnome || !gs(schema, QStringLiteral("speed")) || !gs(schema, QStringLiteral("accel-profile")))
        return none(kind);
    const QString speed = QStringLiteral("speed"), profile = QStringLiteral("accel-profile");
    return bridged({[=]() -> std::optional<QVariant> {
                        const auto s = GioSettings::get(schema, speed);
                        const auto p = GioSettings::get(schema, profile);
                        // Half a pair can't be converted, so one missing key makes the whole value
                        // unknown.
                        if (!s || !p)
                            return std::nullopt;
                        return QVariant(PointerSpeed::toScaling(s->toDouble(), p->toString() == u"flat"));
                    },
                    [=](const QVariant& value) {
                        // The && means the profile is reset only if resetting the speed worked.
                        if (!value.isValid())
                            return GioSettings::reset(schema, speed) && GioSettings::reset(schema, profile);
                        if (!Plist::isNumber(value))
                            return false;
                        const PointerSpeed::Setting want = PointerSpeed::fromScaling(value.toDouble());
                        const QString now = GioSettings::get(schema, profile).value_or(QString()).toString();
                        // "default" is the device's own profile, adaptive for mice: only a
                        // change between flat and not flat is written.
                        bool done = true;
                        // With a wish for not flat and "adaptive" stored, both sides are false and
                        // nothing is written, so the user's own choice of profile survives.
                        if (want.flat != (now == u"flat"))
                            done = GioSettings::set(schema, profile,
                                                    want.flat ? QStringLiteral("flat") : QStringLiteral("default"));
                        // A flat profile leaves the stored speed as it is; only the other case
                        // writes one.
                        if (!want.flat) {
                            const auto current = GioSettings::get(schema, speed);
                            // A speed within 1e-4 of the wanted one counts as equal and is not
                            // written again. The set() stands before `&& done`, so the speed is
                            // still written after the profile failed.
                            if (!current || std::fabs(current->toDouble() - want.speed) > 1e-4)
                                done = GioSettings::set(schema, speed, double(want.speed)) && done;
                        }
                        return done;
                    },
                    {}});
}

// --- The file manager ------------------------------------------------------------

Lookup hiddenFiles(Kind kind)
{
    // Order matters: boolPlaces() reads the first entry and writes all of them, so the file
    // manager's own key is added before the file chooser's.
    QList<BoolPlace> places;
    // Skips keys whose schema isn't installed. If the file manager's key is missing, the file
    // chooser's becomes the one that is read.
    auto addGs = [&](const char* schema, const char* key) {
        if (gs(QString::fromLatin1(schema), QString::fromLatin1(key)))
            places.append(gsPlace(QString::fromLatin1(schema), QString::fromLatin1(key)));
    };
    switch (kind) {
    case Kind::cinnamon: addGs("org.nemo.preferences", "show-hidden-files"); break;
    case Kind::mate: addGs("org.mate.caja.preferences", "show-hidden-files"); break;
    case Kind::xfce:
        // The final argument makes an unset property read as hidden files not shown.
        if (Xfconf::available())
            places.append(xfPlace(QStringLiteral("thunar"), QStringLiteral("/last-show-hidden"), false));
        break;
    case Kind::kde:
        if (KdeConfig::available())
            places.append(kdePlace(QStringLiteral("kdeglobals"), {QStringLiteral("KFileDialog Settings")},
                                   QStringLiteral("Show hidden files"), false));
        break;
    default: break;
    }
    // GTK's file chooser, which Nautilus follows too, on every desktop but Plasma's.
    const bool gtkDesktop = kind == Kind::gnome || kind == Kind::cinnamon || kind == Kind::mate || kind == Kind::xfce;
    if (gtkDesktop) {
        // GTK 3 and GTK 4 keep this under separate schemas, so both are written where both exist.
        addGs("org.gtk.Settings.FileChooser", "show-hidden");
        addGs("org.gtk.gtk4.Settings.FileChooser", "show-hidden");
    }
    // These desktops have the setting; what is missing is the part that keeps it.
    if (places.isEmpty() && gtkDesktop)
        return missing(kind == Kind::xfce ? QStringLiteral("xfconf-query") : QStringLiteral("GTK"));
    // Plasma's only place is its configuration file, so an empty list here means that the tool for
    // it isn't available.
    if (places.isEmpty() && kind == Kind::kde)
        return missing(QStringLiteral("kwriteconfig5"));
    // An empty list can get this far only for a session that is none of the desktops handled
    // above, and boolPlaces() then reports it as unavailable.
    return boolPlaces(kind, places);
}

// Desktop Icons NG draws GNOME's desktop; the extension's switch is GNOME Shell's.
const QString dingExtension = QStringLiteral("ding@rastersoft.com");

Lookup gnomeDesktopIcons(Kind kind)
{
    const QString shell = QStringLiteral("org.gnome.shell"), enabled = QStringLiteral("enabled-extensions"),
                  disabled = QStringLiteral("disabled-extensions");
    // The presence of the extension's own schema is taken as the sign that it is installed.
    if (!GioSettings::available() || !GioSettings::has(QStringLiteral("org.gnome.shell.extensions.ding")))
        return missing(QStringLiteral("Desktop Icons NG"));
    if (!gs(shell, enabled) || !gs(shell, disabled))
        return none(kind);
    // A list that can't be read counts as empty, so reading then reports the icons as off.
    const auto list = [shell](const QString& key) {
        return GioSettings::get(shell, key).value_or(QStringList()).toStringList();
    };
    return bridged({[=]() -> std::optional<QVariant> {
                        // The extension must be in the one list and not in the other; an entry in
                        // the disabled list outweighs one in the enabled list.
                        return QVariant(list(enabled).contains(dingExtension)
                                        && !list(disabled).contains(dingExtension));
                    },
                    [=](const QVariant& value) {
                        if (value.isValid() && !isBool(value))
                            return false;
                        // A removal turns the icons on, which makes shown icons the default.
                        const bool on = !value.isValid() || value.toBool();
                        QStringList on1 = list(enabled), off = list(disabled);
                        // Taken out of both lists first, then added to just one below, so it ends
                        // up neither listed twice nor in both. Entries of other extensions keep
                        // their order.
                        on1.removeAll(dingExtension);
                        off.removeAll(dingExtension);
                        (on ? on1 : off).append(dingExtension);
                        // The disabled list is written only when the enabled one was accepted.
                        return GioSettings::set(shell, enabled, on1) && GioSettings::set(shell, disabled, off);
                    },
                    {}});
}

Lookup desktopIcons(Kind kind)
{
    switch (kind) {
    // Desktop Icons NG and Dash to Dock are GNOME Shell's extensions; the desktops
    // that only read GNOME's settings draw their desktops and docks their own way.
    case Kind::gnome: return SessionDesktop::gnomeShell() ? gnomeDesktopIcons(kind) : none(kind);
    case Kind::mate:
        // A single place is enough here, since the desktop and this key belong to the same schema.
        return gs(QStringLiteral("org.mate.background"), QStringLiteral("show-desktop-icons"))
            ? boolPlaces(kind, {gsPlace(QStringLiteral("org.mate.background"), QStringLiteral("show-desktop-icons"))})
            : none(kind);
    case Kind::xfce: {
        if (!Xfconf::available())
            return missing(QStringLiteral("xfconf-query"));
        // xfdesktop's icon style: 0 none, 2 the files of the desktop folder (its default).
        const QString channel = QStringLiteral("xfce4-desktop"), property = QStringLiteral("/desktop-icons/style");
        return bridged({[=]() -> std::optional<QVariant> {
                            // An unset style counts as "2", so the icons read as shown. Any style
                            // except 0 also reads as shown, while writing true sets 2.
                            return QVariant(Xfconf::read(channel, property).value_or(QStringLiteral("2")).trimmed()
                                            != u"0");
                        },
                        [=](const QVariant& value) {
                            if (!value.isValid())
                                return Xfconf::reset(channel, property);
                            if (!isBool(value))
                                return false;
                            return Xfconf::write(channel, property, QStringLiteral("int"),
                                                 value.toBool() ? QStringLiteral("2") : QStringLiteral("0"));
                        },
                        {}});
    }
    default: return none(kind);
    }
}

// --- The Dock: Dash to Dock on GNOME --------------------------------------------

const QString dashToDock = QStringLiteral("org.gnome.shell.extensions.dash-to-dock");

// The gate shared by the Dock's settings: `bind` runs only once the extension's schema has been
// found, so the binders themselves don't test for it.
Lookup dock(Kind kind, const std::function<Lookup()>& bind)
{
    if (kind != Kind::gnome || !SessionDesktop::gnomeShell())
        return none(kind);
    if (!GioSettings::available() || !GioSettings::has(dashToDock))
        return missing(QStringLiteral("Dash to Dock"));
    return bind();
}

Lookup dockSize(Kind kind)
{
    return dock(kind, [] {
        const QString key = QStringLiteral("dash-max-icon-size");
        // The stored value is passed on unchanged, and nothing is given when it can't be read.
        return bridged({[key] { return GioSettings::get(dashToDock, key); },
                        [key](const QVariant& value) {
                            if (!value.isValid())
                                return GioSettings::reset(dashToDock, key);
                            // The key takes a whole number; a fraction is cut off, so 48.7 becomes
                            // 48.
                            return Plist::isNumber(value)
                                && GioSettings::set(dashToDock, key, qint64(value.toDouble()));
                        },
                        {}});
    });
}

Lookup dockPosition(Kind kind)
{
    return dock(kind, [] {
        const QString key = QStringLiteral("dock-position");
        return bridged({[key]() -> std::optional<QVariant> {
                            const auto v = GioSettings::get(dashToDock, key);
                            // The extension stores its sides in capitals, so "LEFT" reads as
                            // "left".
                            return v ? std::optional<QVariant>(v->toString().toLower()) : std::nullopt;
                        },
                        [key](const QVariant& value) {
                            if (!value.isValid())
                                return GioSettings::reset(dashToDock, key);
                            // The sides that may be written. A dock at the top can be read as
                            // "top", but writing that is refused.
                            static const QStringList sides = {QStringLiteral("left"), QStringLiteral("bottom"),
                                                              QStringLiteral("right")};
                            // The comparison minds the case, so "Left" is refused; "left" is
                            // stored as "LEFT".
                            return value.typeId() == QMetaType::QString && sides.contains(value.toString())
                                && GioSettings::set(dashToDock, key, value.toString().toUpper());
                        },
                        {}});
    });
}

// Hidden automatically is a dock that is not fixed and hides itself.
Lookup dockHiding(Kind kind)
{
    return dock(kind, [] {
        const QString fixed = QStringLiteral("dock-fixed"), autohide = QStringLiteral("autohide");
        return bridged(
            {[=]() -> std::optional<QVariant> {
                 const auto f = GioSettings::get(dashToDock, fixed);
                 const auto a = GioSettings::get(dashToDock, autohide);
                 if (!f || !a)
                     return std::nullopt;
                 // Only fixed off together with autohide on reads as hiding. A fixed dock reads as
                 // false whatever autohide says.
                 return QVariant(!f->toBool() && a->toBool());
             },
             [=](const QVariant& value) {
                 if (!value.isValid())
                     return GioSettings::reset(dashToDock, fixed) && GioSettings::reset(dashToDock, autohide);
                 if (!isBool(value))
                     return false;
                 // Fixing the dock is enough to read back false, so autohide is left alone.
                 if (!value.toBool())
                     return GioSettings::set(dashToDock, fixed, true);
                 // Both keys are set, because a dock that isn't fixed reads as hiding only with
                 // autohide on; the second is skipped if the first fails.
                 return GioSettings::set(dashToDock, fixed, false) && GioSettings::set(dashToDock, autohide, true);
             },
             {}});
    });
}

Lookup dockDelay(Kind kind)
{
    return dock(kind, [] {
        const QString key = QStringLiteral("show-delay");
        return bridged({[key] { return GioSettings::get(dashToDock, key); },
                        [key](const QVariant& value) {
                            if (!value.isValid())
                                return GioSettings::reset(dashToDock, key);
                            // Unlike the icon size, the delay keeps its fraction: 0.25 is stored
                            // as 0.25, and an integer is stored as a double.
                            return Plist::isNumber(value) && GioSettings::set(dashToDock, key, value.toDouble());
                        },
                        {}});
    });
}

// --- Screenshots -------------------------------------------------------------------

Lookup screenshotShadow(Kind kind)
{
    const QString schema = QStringLiteral("org.gnome.gnome-screenshot"), key = QStringLiteral("border-effect");
    if (kind != Kind::gnome || !gs(schema, key))
        return none(kind);
    return bridged({[=]() -> std::optional<QVariant> {
                        const auto v = GioSettings::get(schema, key);
                        // The sense is reversed, as our key disables the shadow: "shadow" reads as
                        // false and every other effect as true.
                        return v ? std::optional<QVariant>(v->toString() != u"shadow") : std::nullopt;
                    },
                    [=](const QVariant& value) {
                        if (!value.isValid())
                            return GioSettings::reset(schema, key);
                        // Writing true stores "none", so a different border effect set before is
                        // not kept.
                        return isBool(value)
                            && GioSettings::set(schema, key,
                                                value.toBool() ? QStringLiteral("none") : QStringLiteral("shadow"));
                    },
                    {}});
}

// Plain pointers to literals and a function, which lets the table be a compile-time constant.
struct Row {
    const char* domain;
    const char* key;
    Lookup (*bind)(Kind);
};

// Each pair appears once, so the order of rows doesn't matter. A new setting needs a binder that
// returns a Lookup for every session kind, and a row here.
constexpr Row rows[] = {
    {"NSGlobalDomain", "AppleInterfaceStyle", &darkStyle},
    {"NSGlobalDomain", "AppleAccentColor", &accentColor},
    {"NSGlobalDomain", "AppleShowScrollBars", &scrollBars},
    {"NSGlobalDomain", "AppleShowAllExtensions", &extensions},
    {"NSGlobalDomain", "com.apple.mouse.scaling", &mouseScaling},
    {"com.apple.finder", "AppleShowAllFiles", &hiddenFiles},
    {"com.apple.finder", "CreateDesktop", &desktopIcons},
    {"com.apple.dock", "tilesize", &dockSize},
    {"com.apple.dock", "orientation", &dockPosition},
    {"com.apple.dock", "autohide", &dockHiding},
    {"com.apple.dock", "autohide-delay", &dockDelay},
    {"com.apple.screencapture", "disable-shadow", &screenshotShadow},
};

// Both names must match exactly, case included. The session kind is asked once and handed to the
// binder, so one lookup works with one answer throughout.
Lookup lookup(const QString& domain, const QString& key)
{
    const Kind kind = SessionDesktop::kind();
    for (const Row& row : rows) {
        if (domain == QLatin1String(row.domain) && key == QLatin1String(row.key))
            return row.bind(kind);
    }
    // An unknown pair gives the same answer as a known one that this desktop has no counterpart
    // for.
    return none(kind);
}

} // namespace

Availability availability(const QString& domain, const QString& key)
{
    return lookup(domain, key).availability;
}

std::optional<QVariant> read(const QString& domain, const QString& key)
{
    const Lookup l = lookup(domain, key);
    // Tests the closure and not the availability, so a setting that is always on can still be
    // read.
    return l.binding.read ? l.binding.read() : std::nullopt;
}

bool write(const QString& domain, const QString& key, const QVariant& value)
{
    const Lookup l = lookup(domain, key);
    // A setting that isn't bridged is refused before its writer runs; the result is true only when
    // the desktop took the value.
    return l.availability.bridged() && l.binding.write && l.binding.write(value);
}

QVariant image(const QString& domain, const QString& key, const QVariant& value)
{
    const Lookup l = lookup(domain, key);
    // An invalid result means that the binding states no image; scrollBars() is the binder that
    // supplies one.
    return l.availability.bridged() && l.binding.image ? l.binding.image(value) : QVariant();
}

bool appliesLive(const QString& process)
{
    static const QStringList readers = {QStringLiteral("Dock"), QStringLiteral("Finder"),
                                        QStringLiteral("SystemUIServer")};
    const Kind kind = SessionDesktop::kind();
    // True only for these process names, spelt exactly so, and only in a session whose desktop is
    // one of the recognised kinds.
    return readers.contains(process) && kind != Kind::none && kind != Kind::other;
}

} // namespace DesktopSettings
