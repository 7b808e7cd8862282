/*
 * Works out from the display managers' configuration files whether a guest session is offered and
 * which user is logged in automatically. preferences() asks displayManagers() which of GDM,
 * LightDM and SDDM to read, runs the reader for each and merges the answers into one map. The
 * readers share parseIni(), which flattens text into "section/key" entries where a later value
 * replaces an earlier one. The order in which files are read is therefore their order of
 * precedence, and changing it changes the result.
 */
#include "LoginWindow.h"

#include "Packages.h"
#include "Roots.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace LoginWindow {

namespace {

constexpr int maxFiles = 1000;
// Longer than any user name the system accepts.
constexpr qsizetype maxUserName = 256;

QByteArray readBounded(const QString& logicalPath)
{
    return Packages::readBounded(Roots::system(logicalPath));
}

// The values of these files (logical paths; a folder stands for its "*.conf"
// files in name order), later files overriding earlier ones.
QHash<QString, QString> readAll(const QStringList& paths)
{
    QHash<QString, QString> values;
    for (const QString& path : paths) {
        // The ending of the path alone tells a folder from a file; the disk is not asked.
        if (!path.endsWith(QLatin1String(".d"))) {
            parseIni(readBounded(path), &values);
            continue;
        }
        QStringList names = QDir(Roots::system(path)).entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name);
        if (names.size() > maxFiles)
            names.resize(maxFiles);
        for (const QString& name : std::as_const(names))
            parseIni(readBounded(path + u'/' + name), &values);
    }
    return values;
}

// GLib's key-file Booleans, which GDM reads.
bool keyFileTrue(const QString& value)
{
    const QString v = value.trimmed().toLower();
    return v == u"true" || v == u"1";
}

QString userName(const QString& value)
{
    return value.trimmed().left(maxUserName);
}

std::optional<QString> gdmAutoLogin()
{
    const QHash<QString, QString> v =
        readAll({QStringLiteral("/etc/gdm3/daemon.conf"), QStringLiteral("/etc/gdm3/custom.conf")});
    // Automatic login is tried before timed login, and a user counts only when the matching enable
    // key is true: AutomaticLogin=ann with AutomaticLoginEnable=false is passed over.
    for (const auto& [enable, user] : {std::pair{"daemon/AutomaticLoginEnable", "daemon/AutomaticLogin"},
                                       std::pair{"daemon/TimedLoginEnable", "daemon/TimedLogin"}})
        if (keyFileTrue(v.value(QString::fromLatin1(enable))))
            return userName(v.value(QString::fromLatin1(user)));
    return std::nullopt;
}

// The sections of INI files in the order they first appear, each with its keys, a
// later value replacing an earlier one (as LightDM merges its files).
using Sections = QList<std::pair<QString, QHash<QString, QString>>>;

// Merges one file into the list. A section already there keeps its position and only its values
// change; lightdmSeats() applies sections in list order, so that position decides which of two
// matching patterns wins.
void addSections(const QByteArray& text, Sections* sections)
{
    QHash<QString, QString> flat;
    parseIni(text, &flat);
    // parseIni keeps no order of sections; the text gives it.
    QStringList order;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']'))
            order.append(line.mid(1, line.size() - 2).trimmed());
    }
    for (const QString& name : std::as_const(order)) {
        auto it = std::find_if(sections->begin(), sections->end(), [&](const auto& s) { return s.first == name; });
        if (it == sections->end()) {
            sections->append({name, {}});
            // Appending may move the list's storage, so the iterator has to be taken afresh.
            it = sections->end() - 1;
        }
        for (auto v = flat.cbegin(); v != flat.cend(); ++v)
            if (v.key().startsWith(name + u'/'))
                it->second.insert(v.key().mid(name.size() + 1), v.value());
    }
}

// The settings of each seat LightDM's files name, seat0 always among them: [Seat:*]
// (and its older name [SeatDefaults]) for every seat, then each [Seat:<pattern>]
// section whose pattern matches the seat's name, in the order the sections first
// appear, a later one overriding an earlier one.
QList<QHash<QString, QString>> lightdmSeats()
{
    Sections sections;
    for (const QString& folder :
         {QStringLiteral("/usr/share/lightdm/lightdm.conf.d"), QStringLiteral("/etc/lightdm/lightdm.conf.d")}) {
        QStringList names = QDir(Roots::system(folder)).entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name);
        if (names.size() > maxFiles)
            names.resize(maxFiles);
        for (const QString& name : std::as_const(names))
            addSections(readBounded(folder + u'/' + name), &sections);
    }
    // Read last, so its values replace those from both folders.
    addSections(readBounded(QStringLiteral("/etc/lightdm/lightdm.conf")), &sections);

    QHash<QString, QString> every;
    // [Seat:*] is applied after [SeatDefaults] wherever the two stand in the files, so it wins for
    // a key set in both.
    for (const char* name : {"SeatDefaults", "Seat:*"})
        for (const auto& [section, values] : std::as_const(sections))
            if (section == QLatin1String(name))
                every.insert(values);
    QStringList seats{QStringLiteral("seat0")};
    for (const auto& [section, values] : std::as_const(sections)) {
        // "Seat:" is five characters long, so Seat:seat1 gives seat1. Only a name without
        // wildcards adds a seat: Seat:seat* can match seats but names none.
        const QString pattern = section.mid(5);
        if (section.startsWith(QLatin1String("Seat:")) && !pattern.contains(u'*') && !pattern.contains(u'?')
            && !seats.contains(pattern))
            seats.append(pattern);
    }
    QList<QHash<QString, QString>> result;
    for (const QString& seat : std::as_const(seats)) {
        // Each seat starts from its own copy of the common values, so one seat's settings do not
        // reach another. With autologin-user=ann under [Seat:*] and autologin-user=bob under
        // [Seat:seat1], seat0 gives ann and seat1 gives bob.
        QHash<QString, QString> values = every;
        for (const auto& [section, own] : std::as_const(sections)) {
            if (!section.startsWith(QLatin1String("Seat:")) || section == u"Seat:*")
                continue;
            // A pattern matches the whole name, as GLib's simple patterns do.
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(section.mid(5)))
                    .match(seat)
                    .hasMatch())
                values.insert(own);
        }
        result.append(values);
    }
    return result;
}

// A guest session counts only when allow-guest is true and guest-account-script leads to an
// executable file. A missing allow-guest reads as an empty string and so means no.
bool lightdmGuest(const QHash<QString, QString>& seat)
{
    if (seat.value(QStringLiteral("allow-guest")).trimmed().toLower() != u"true")
        return false;
    // The default applies only when the key is absent; a key set to nothing stays empty and is
    // refused below.
    const QString script =
        seat.value(QStringLiteral("guest-account-script"), QStringLiteral("guest-account")).trimmed();
    if (script.isEmpty())
        return false;
    if (script.startsWith(u'/'))
        return QFileInfo(Roots::system(script)).isExecutable();
    // Past this test the script is a bare name, which is looked for in the four folders below; a
    // relative path with a slash is refused.
    if (script.contains(u'/'))
        return false;
    for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"})
        if (QFileInfo(Roots::system(QString::fromLatin1(folder) + script)).isExecutable())
            return true;
    return false;
}

std::optional<QString> sddmAutoLogin()
{
    const QHash<QString, QString> v = readAll({QStringLiteral("/usr/lib/sddm/sddm.conf.d"),
                                               QStringLiteral("/etc/sddm.conf.d"), QStringLiteral("/etc/sddm.conf")});
    // An empty or missing User means no automatic login, so the result is absent rather than an
    // empty name.
    const QString user = userName(v.value(QStringLiteral("Autologin/User")));
    return user.isEmpty() ? std::nullopt : std::optional(user);
}

// The display managers to read, by package name.
QStringList displayManagers()
{
    static const QStringList known{QStringLiteral("gdm3"), QStringLiteral("lightdm"), QStringLiteral("sddm")};
    // Only the last part of the path in the file matters: /usr/sbin/gdm3 gives gdm3.
    const QString chosen =
        QFileInfo(QString::fromUtf8(readBounded(QStringLiteral("/etc/X11/default-display-manager")).trimmed()))
            .fileName();
    if (known.contains(chosen))
        return {chosen};
    // Without a known choice, the installed managers are read in the order of the list above, and
    // that order decides whose user preferences() reports.
    QStringList installed;
    for (const QString& name : known)
        if (Packages::installedVersion(name))
            installed.append(name);
    return installed;
}

} // namespace

void parseIni(const QByteArray& text, QHash<QString, QString>* values)
{
    QString section;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // A line without an equals sign, with an empty key or before the first section is dropped.
        // Only the first equals sign splits the line, so "a = b=c" under [s] is stored as s/a with
        // the value b=c.
        if (eq <= 0 || section.isEmpty())
            continue;
        values->insert(section + u'/' + line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

QVariantMap preferences()
{
    bool guest = false;
    std::optional<QString> autoLogin;
    for (const QString& manager : displayManagers()) {
        std::optional<QString> user;
        if (manager == u"gdm3") {
            user = gdmAutoLogin();
        } else if (manager == u"lightdm") {
            // Any seat that logs someone in, or offers a guest session, counts.
            for (const QHash<QString, QString>& seat : lightdmSeats()) {
                const QString name = userName(seat.value(QStringLiteral("autologin-user")));
                if (!name.isEmpty() && !user)
                    user = name;
                guest = guest || lightdmGuest(seat);
            }
        } else {
            user = sddmAutoLogin();
        }
        // The first manager that yields a user wins, whereas the guest flag, once true, stays true
        // whatever the later ones say.
        if (!autoLogin)
            autoLogin = user;
    }
    QVariantMap prefs{{QStringLiteral("GuestEnabled"), guest}};
    // The key is left out when nobody is logged in automatically, so its absence carries that
    // answer, while GuestEnabled is present either way.
    if (autoLogin)
        prefs.insert(QStringLiteral("autoLoginUser"), *autoLogin);
    return prefs;
}

} // namespace LoginWindow
