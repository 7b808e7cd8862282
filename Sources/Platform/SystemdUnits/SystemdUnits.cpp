#include "SystemdUnits.h"

#include "BoundedRead.h"
#include "Roots.h"
#include "Tools.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

namespace SystemdUnits {

namespace {

const QString systemctl = QStringLiteral("/usr/bin/systemctl");
// More services than any machine has; the rest are not described.
constexpr int maxUnits = 2000;
constexpr qint64 maxUnitFileBytes = 256 * 1024;

QStringList managerArgs(bool user, const QStringList& args)
{
    return user ? QStringList{QStringLiteral("--user")} + args : args;
}

// A busy machine's longest answer (`show` of every service) is a few megabytes; a
// manager that talks on past this is cut off, and what it said counts as no
// answer, since a cut list would describe units wrongly.
constexpr qsizetype maxAnswerBytes = qsizetype(16) << 20;

QString run(bool user, const QStringList& args)
{
    QByteArray answer;
    bool over = false;
    const auto take = [&](QByteArrayView piece) {
        if (over || answer.size() + piece.size() > maxAnswerBytes)
            over = true;
        else
            answer.append(piece);
    };
    Process::Options options;
    options.timeLimitMs = 10000;
    options.onOut = take;
    options.keepWaiting = [&] { return !over; };
    const Process::Result r = Tools::run(systemctl, managerArgs(user, args), options);
    take(r.out);
    return over ? QString() : QString::fromUtf8(answer);
}

// A service name as the manager prints it; templates ("getty@.service") are not
// units that run.
bool isService(const QString& name)
{
    return name.endsWith(QLatin1String(".service")) && !name.endsWith(QLatin1String("@.service"))
        && !name.startsWith(u'-') && !name.contains(u'/');
}

bool enabledState(const QString& state)
{
    return state == u"enabled" || state == u"enabled-runtime" || state == u"linked" || state == u"linked-runtime";
}

bool disabledState(const QString& state)
{
    return state == u"disabled" || state == u"masked" || state == u"masked-runtime";
}

// "name state preset" lines of list-unit-files: the services that count. `global`
// holds the user units enabled for every user, which count also when this user
// masked them.
struct Listed {
    QString state;
    QString preset;
};
QMap<QString, Listed> unitFiles(const QString& output, const QSet<QString>& global = {})
{
    QMap<QString, Listed> units;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList words = line.simplified().split(u' ');
        if (words.size() < 2 || !isService(words[0]))
            continue;
        const Listed listed{words[1], words.value(2)};
        if (enabledState(listed.state) || (listed.state == u"disabled" && listed.preset == u"enabled")
            || (global.contains(words[0]) && disabledState(listed.state)))
            units.insert(words[0], listed);
        if (units.size() >= maxUnits)
            break;
    }
    return units;
}

// The user units enabled for every user: their state in the global scope, which
// systemctl reads from the unit files alone, manager or not.
QSet<QString> enabledForEveryone()
{
    Process::Options options;
    options.timeLimitMs = 10000;
    const QMap<QString, Listed> listed = unitFiles(QString::fromUtf8(
        Tools::run(systemctl,
                   {QStringLiteral("--global"), QStringLiteral("list-unit-files"), QStringLiteral("--type=service"),
                    QStringLiteral("--no-legend"), QStringLiteral("--no-pager")},
                   options)
            .out));
    QSet<QString> units;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        if (enabledState(it->state))
            units.insert(it.key());
    return units;
}

// The unit's file in the manager's search folders: the first one that holds it and
// is not a mask (a link to /dev/null), so a unit this user masked is shown by the
// file the administrator enabled.
QString unitFile(const QStringList& folders, const QString& id)
{
    for (const QString& folder : folders) {
        const QString path = folder + u'/' + id;
        const QFileInfo info(path);
        if (info.exists() && !(info.isSymLink() && info.symLinkTarget() == u"/dev/null"))
            return path;
    }
    return {};
}

// The folders systemd finds unit files in, most important first.
QStringList searchFolders(bool user)
{
    if (user)
        return {Roots::inHome(QStringLiteral(".config/systemd/user")),
                Roots::system(QStringLiteral("/etc/systemd/user")),
                Roots::system(QStringLiteral("/usr/local/lib/systemd/user")),
                Roots::system(QStringLiteral("/usr/lib/systemd/user"))};
    return {Roots::system(QStringLiteral("/etc/systemd/system")), Roots::system(QStringLiteral("/run/systemd/system")),
            Roots::system(QStringLiteral("/usr/local/lib/systemd/system")),
            Roots::system(QStringLiteral("/usr/lib/systemd/system")),
            Roots::system(QStringLiteral("/lib/systemd/system"))};
}

// The program of a unit file's ExecStart: an absolute path, or a bare name, which
// systemd looks up in its own fixed folders.
std::optional<QString> unitFileProgram(const QString& execStart)
{
    if (const auto path = firstExecPath(execStart))
        return path;
    QString text = execStart.trimmed();
    while (!text.isEmpty() && QStringView(u"-@+!:").contains(text[0]))
        text.remove(0, 1);
    const QString name = text.section(u' ', 0, 0);
    if (name.isEmpty() || name.contains(u'/'))
        return std::nullopt;
    for (const char* folder : {"/usr/local/sbin/", "/usr/local/bin/", "/usr/sbin/", "/usr/bin/"})
        if (QFile::exists(Roots::system(QString::fromLatin1(folder) + name)))
            return QString::fromLatin1(folder) + name;
    return std::nullopt;
}

// The first ExecStart of a unit file's [Service] section.
std::optional<QString> execStartOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxUnitFileBytes)
        return std::nullopt;
    bool service = false;
    for (const QByteArray& raw : BoundedRead::upTo(f, maxUnitFileBytes).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'['))
            service = line == u"[Service]";
        else if (service && line.startsWith(QLatin1String("ExecStart=")))
            return unitFileProgram(line.mid(10));
    }
    return std::nullopt;
}

// The units of the list from their files, for a manager that does not answer.
QList<Unit> fromFiles(bool user, const QMap<QString, Listed>& listed, const QSet<QString>& global)
{
    QList<Unit> units;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        Unit u;
        u.id = it.key();
        u.disabled = disabledState(it->state);
        u.global = global.contains(u.id);
        u.file = unitFile(searchFolders(user), u.id);
        if (!u.file.isEmpty())
            u.program = execStartOf(u.file);
        units.append(u);
    }
    return units;
}

} // namespace

std::optional<QString> firstExecPath(const QString& execStart)
{
    const QString text = execStart.trimmed();
    if (text.startsWith(u'{')) {
        const qsizetype at = text.indexOf(QLatin1String("path="));
        if (at < 0)
            return std::nullopt;
        const qsizetype end = text.indexOf(QLatin1String(" ;"), at);
        const QString path = text.mid(at + 5, end < 0 ? -1 : end - at - 5).trimmed();
        return path.startsWith(u'/') ? std::optional(path) : std::nullopt;
    }
    qsizetype start = 0;
    while (start < text.size() && QStringView(u"-@+!:").contains(text[start]))
        ++start;
    const QString path = text.mid(start).section(u' ', 0, 0);
    return path.startsWith(u'/') ? std::optional(path) : std::nullopt;
}

QList<Shown> parseShow(const QString& output)
{
    QList<Shown> list;
    Shown current;
    const auto finish = [&] {
        if (!current.id.isEmpty())
            list.append(current);
        current = Shown();
    };
    for (const QString& line : output.split(u'\n')) {
        if (line.isEmpty()) {
            finish();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QStringView key = QStringView(line).left(eq);
        const QString value = line.mid(eq + 1);
        if (key == u"Id")
            current.id = value;
        else if (key == u"FragmentPath")
            current.fragmentPath = value;
        else if (key == u"UnitFileState")
            current.unitFileState = value;
        else if (key == u"UnitFilePreset")
            current.unitFilePreset = value;
        else if (key == u"ActiveState")
            current.activeState = value;
        else if (key == u"SubState")
            current.subState = value;
        else if (key == u"ExecStart" && current.execStart.isEmpty())
            current.execStart = value;
    }
    finish();
    return list;
}

QString switchState(bool user, const QString& id)
{
    return run(user, {QStringLiteral("is-enabled"), QStringLiteral("--"), id}).trimmed().section(u'\n', 0, 0);
}

QList<Unit> list(bool user)
{
    const QSet<QString> global = user ? enabledForEveryone() : QSet<QString>();
    const QMap<QString, Listed> listed =
        unitFiles(run(user,
                      {QStringLiteral("list-unit-files"), QStringLiteral("--type=service"),
                       QStringLiteral("--no-legend"), QStringLiteral("--no-pager")}),
                  global);
    QStringList names = listed.keys();
    for (const QString& line :
         run(user,
             {QStringLiteral("list-units"), QStringLiteral("--type=service"), QStringLiteral("--no-legend"),
              QStringLiteral("--no-pager"), QStringLiteral("--plain")})
             .split(u'\n', Qt::SkipEmptyParts)) {
        const QString name = line.simplified().section(u' ', 0, 0);
        if (isService(name) && !listed.contains(name) && names.size() < maxUnits)
            names.append(name);
    }
    if (names.isEmpty())
        return {};
    names.sort();
    const QList<Shown> shown = parseShow(
        run(user,
            QStringList{QStringLiteral("show"), QStringLiteral("-p"),
                        QStringLiteral("Id,FragmentPath,UnitFileState,UnitFilePreset,ActiveState,SubState,ExecStart"),
                        QStringLiteral("--")}
                + names));
    if (shown.isEmpty())
        return fromFiles(user, listed, global);

    QList<Unit> units;
    QSet<QString> seen;
    for (const Shown& s : shown) {
        // An alias shows the unit it stands for, which is listed once.
        if (!isService(s.id) || seen.contains(s.id))
            continue;
        seen.insert(s.id);
        Unit u;
        u.id = s.id;
        u.global = global.contains(s.id);
        // A user's own units lie in the home, every other in a system location.
        const bool inHome = s.fragmentPath.startsWith(Roots::home() + u'/');
        u.file = s.fragmentPath.isEmpty() || inHome ? s.fragmentPath : Roots::system(s.fragmentPath);
        u.program = firstExecPath(s.execStart);
        u.running = s.activeState == u"active" && s.subState == u"running";
        u.disabled = disabledState(s.unitFileState);
        // A masked unit was made unstartable on purpose (the distribution masks the
        // services it replaced): nothing starts it, and nothing here can. A unit
        // enabled for every user that this user masked is this user's switch, off:
        // it is shown by the administrator's file, not the user's mask.
        const bool maskedHere = u.global && disabledState(s.unitFileState);
        if (maskedHere) {
            u.file = unitFile(searchFolders(user).mid(1), u.id);
            if (!u.file.isEmpty() && !u.program)
                u.program = execStartOf(u.file);
        }
        const bool counts = enabledState(s.unitFileState) || u.running
            || (s.unitFileState == u"disabled" && s.unitFilePreset == u"enabled") || maskedHere;
        if (counts)
            units.append(u);
    }
    std::sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) { return a.id < b.id; });
    return units;
}

} // namespace SystemdUnits
