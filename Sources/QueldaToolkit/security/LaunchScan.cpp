// The startup scan: launch folders, launchd's state, owners, the inspection of
// each job and the system extensions. Everything here reads files and tool output
// only, and runs in the background task of StartupManager::load.

#include "StartupManager.h"

#include "AppScanner.h"
#include "CodeSigning.h"
#include "FS.h"
#include "Localization.h"
#include "OutsideText.h"
#include "Plist.h"
#include "Roots.h"
#include "SystemdUnits.h"
#include "Workers.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>

namespace {

const QString launchctl = QStringLiteral("/bin/launchctl");

QStringList nonEmptyLines(const QString& output)
{
    return output.split(u'\n', Qt::SkipEmptyParts);
}

// Where a program named in a property list lies on this machine: paths inside the
// home are the user's own, every other absolute path is a system location.
QString onThisMachine(const QString& program)
{
    if (program.startsWith(Roots::home() + u'/'))
        return program;
    return Roots::system(program);
}

QSet<QString> runningLabels(const QString& listOutput)
{
    QSet<QString> labels;
    const QStringList lines = nonEmptyLines(listOutput);
    // The first line is the column header, whatever it holds.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t', Qt::SkipEmptyParts);
        if (fields.size() == 3 && fields[0] != u"-")
            labels.insert(fields[2]);
    }
    return labels;
}

std::optional<QString> textValue(const QVariantMap& map, const QString& key)
{
    const QVariant v = map.value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

std::optional<QString> programOf(const QVariantMap& plist)
{
    if (auto program = textValue(plist, QStringLiteral("Program")))
        return program;
    const QVariant args = plist.value(QStringLiteral("ProgramArguments"));
    if (args.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = args.toList();
    if (list.isEmpty()
        || std::any_of(list.cbegin(), list.cend(), [](const QVariant& a) { return a.typeId() != QMetaType::QString; }))
        return std::nullopt;
    return list.first().toString();
}

// A launch folder's jobs, before launchd's state and the inspection are added.
void readFolder(const QString& folder, LaunchItem::Scope scope, QList<LaunchItem>* items)
{
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot <= 0 || name.mid(dot + 1) != u"plist")
            continue;
        const QString path = folder + u'/' + name;
        const auto plist = Plist::readDictionary(path);
        if (!plist)
            continue;
        LaunchItem item;
        item.plist = path;
        item.label = textValue(*plist, QStringLiteral("Label")).value_or(name.left(dot));
        item.program = programOf(*plist);
        item.scope = scope;
        items->append(item);
    }
}

// The services systemd starts, with the state the service manager reported. A user
// unit the administrator enabled for every user is a machine-wide agent.
void readUnits(bool user, LaunchItem::Scope scope, QList<LaunchItem>* items)
{
    for (const SystemdUnits::Unit& u : SystemdUnits::list(user)) {
        if (u.file.isEmpty())
            continue;
        LaunchItem item;
        item.plist = u.file;
        item.label = u.id;
        item.program = u.program;
        item.scope = u.global ? LaunchItem::Scope::global : scope;
        item.running = u.running;
        item.disabled = u.disabled;
        item.unit = true;
        items->append(item);
    }
}

} // namespace

QString LaunchItem::rawValue(Scope scope)
{
    switch (scope) {
    case Scope::user: return QStringLiteral("user");
    case Scope::global: return QStringLiteral("global");
    case Scope::system: return QStringLiteral("system");
    }
    return {};
}

QSet<QString> StartupManager::disabledLabels(const QString& output)
{
    QSet<QString> labels;
    for (const QString& line : nonEmptyLines(output)) {
        if (!line.contains(u"=> disabled") && !line.contains(u"=> true"))
            continue;
        const qsizetype open = line.indexOf(u'"');
        const qsizetype close = open < 0 ? -1 : line.indexOf(u'"', open + 1);
        if (close > open)
            labels.insert(line.mid(open + 1, close - open - 1));
    }
    return labels;
}

QHash<QString, QString> StartupManager::installedAppsByBundleID()
{
    QHash<QString, QString> index;
    for (const QString& app : AppScanner::installedApps()) {
        const auto info = Plist::readDictionary(app + QStringLiteral("/Contents/Info.plist"));
        if (!info)
            continue;
        if (const auto id = textValue(*info, QStringLiteral("CFBundleIdentifier")))
            index.insert(id->toLower(), app);
    }
    return index;
}

std::optional<QString> StartupManager::ownerApp(const LaunchItem& item, const QHash<QString, QString>& index)
{
    static const QString bundleStep = QStringLiteral(".app/");
    if (item.program && item.program->contains(bundleStep))
        return onThisMachine(item.program->left(item.program->indexOf(bundleStep)) + QStringLiteral(".app"));
    QStringList parts = item.label.toLower().split(u'.', Qt::SkipEmptyParts);
    for (; parts.size() >= 2; parts.removeLast()) {
        const auto hit = index.constFind(parts.join(u'.'));
        if (hit != index.cend())
            return *hit;
    }
    return std::nullopt;
}

namespace {

void inspectWith(LaunchItem& item, const Packages::FileRecords* records)
{
    if (!item.program) {
        item.warnings.append(L("没有指定要运行的程序"));
        return;
    }
    const QString& program = *item.program;
    const QString file = onThisMachine(program);
    if (!FS::exists(file)) {
        item.warnings.append(L("程序文件不存在（多半是应用卸载后的残留）"));
        return;
    }
    static const QStringList temporary{QStringLiteral("/tmp/"), QStringLiteral("/private/tmp/"),
                                       QStringLiteral("/var/tmp/"), QStringLiteral("/Users/Shared/")};
    const bool placed =
        std::any_of(temporary.cbegin(), temporary.cend(), [&](const QString& t) { return program.startsWith(t); });
    if (placed || program.contains(QStringLiteral("/.")))
        item.warnings.append(L("程序放在临时或隐藏目录里"));
    // As the label reads on screen too: an override can spell the name backwards.
    static const QString apple = QStringLiteral("com.apple.");
    if (item.label.startsWith(apple) || OutsideText::displayOrder(item.label).startsWith(apple))
        item.warnings.append(L("用了 Apple 的名字，但不在系统目录里"));

    const auto signature = records ? CodeSigning::check(file, *records) : CodeSigning::check(file);
    if (!signature)
        return;
    if (!signature->valid) {
        item.warnings.append(L("没有有效的代码签名"));
        return;
    }
    if (signature->certificates.isEmpty()) {
        item.warnings.append(L("只有临时签名，无法确认开发者"));
        return;
    }
    if (!signature->certificates.first().isEmpty())
        item.signer = signature->certificates.first();
}

} // namespace

void StartupManager::inspect(LaunchItem& item)
{
    inspectWith(item, nullptr);
}

QList<LaunchItem> StartupManager::scan()
{
    const QString gui = domain(LaunchItem::Scope::user);
    const QSet<QString> running = runningLabels(FS::run(launchctl, {QStringLiteral("list")}));
    const QSet<QString> userDisabled = disabledLabels(FS::run(launchctl, {QStringLiteral("print-disabled"), gui}));
    const QSet<QString> systemDisabled =
        disabledLabels(FS::run(launchctl, {QStringLiteral("print-disabled"), QStringLiteral("system")}));
    const QHash<QString, QString> index = installedAppsByBundleID();

    QList<LaunchItem> items;
    readFolder(Roots::inHome(QStringLiteral("Library/LaunchAgents")), LaunchItem::Scope::user, &items);
    readFolder(Roots::system(QStringLiteral("/Library/LaunchAgents")), LaunchItem::Scope::global, &items);
    readFolder(Roots::system(QStringLiteral("/Library/LaunchDaemons")), LaunchItem::Scope::system, &items);
    // This system's own launch agents and daemons are the services systemd starts
    // for the session and for the machine.
    readUnits(true, LaunchItem::Scope::user, &items);
    readUnits(false, LaunchItem::Scope::system, &items);

    // The package manager's records of every program, read once for the scan.
    QStringList programs;
    for (const LaunchItem& item : std::as_const(items))
        if (item.program)
            programs.append(onThisMachine(*item.program));
    const Packages::FileRecords records = CodeSigning::packageRecords(programs);

    // Each item asks launchd (daemons one process each) and has its program's
    // signature checked: independent work, shared out over the free helpers, each
    // result written into its own place.
    LaunchItem* const data = items.data();
    const qsizetype count = items.size();
    std::atomic<qsizetype> next{0};
    Workers::run(int(std::clamp<qsizetype>(count - 1, 0, Workers::capacity())), [&] {
        for (qsizetype i; (i = next.fetch_add(1)) < count;) {
            LaunchItem& item = data[i];
            if (item.unit) {
                // The service manager reported its state with the list.
            } else if (item.scope == LaunchItem::Scope::system) {
                const QString state = FS::run(launchctl, {QStringLiteral("print"), serviceTarget(item)});
                item.running = state.contains(QStringLiteral("state = running"));
                item.disabled = systemDisabled.contains(item.label);
            } else {
                item.running = running.contains(item.label);
                item.disabled = userDisabled.contains(item.label);
            }
            item.ownerApp = ownerApp(item, index);
            inspectWith(item, &records);
        }
    });

    // Warnings first, then labels by code point; equal labels keep the folder order.
    std::stable_sort(items.begin(), items.end(), [](const LaunchItem& a, const LaunchItem& b) {
        if (a.warnings.isEmpty() != b.warnings.isEmpty())
            return !a.warnings.isEmpty();
        return a.label < b.label;
    });
    return items;
}

QList<SystemExtensionInfo> StartupManager::scanExtensions(const AppLookup& lookup)
{
    QList<SystemExtensionInfo> list;
    const QString output = FS::run(QStringLiteral("/usr/bin/systemextensionsctl"), {QStringLiteral("list")});
    for (const QString& line : nonEmptyLines(output)) {
        const QStringList columns = line.split(u'\t', Qt::SkipEmptyParts);
        if (columns.size() <= 5 || columns[0] == u"enabled" || !columns.last().startsWith(u'['))
            continue;
        SystemExtensionInfo info;
        info.bundleID = columns[3].split(QStringLiteral(" (")).first();
        info.name = columns[4];
        info.state = columns[5];
        while (info.state.startsWith(u'[') || info.state.startsWith(u']'))
            info.state.remove(0, 1);
        while (info.state.endsWith(u']') || info.state.endsWith(u'['))
            info.state.chop(1);
        QStringList parts = info.bundleID.split(u'.', Qt::SkipEmptyParts);
        while (!info.hostApp && parts.size() >= 2 && lookup) {
            parts.removeLast();
            info.hostApp = lookup(parts.join(u'.'));
        }
        list.append(info);
    }
    return list + scanKernelModules();
}

namespace {

// A module name as the kernel writes it; anything else in the file is not one.
bool moduleName(const QString& name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return valid.match(name).hasMatch();
}

// The first value of each "key:" line of modinfo's answer.
QHash<QString, QString> modinfoFields(const QString& output)
{
    QHash<QString, QString> fields;
    for (const QString& line : nonEmptyLines(output)) {
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        const QString key = line.left(colon);
        if (!fields.contains(key))
            fields.insert(key, line.mid(colon + 1).trimmed());
    }
    return fields;
}

} // namespace

QList<SystemExtensionInfo> StartupManager::scanKernelModules()
{
    QList<SystemExtensionInfo> list;
    QSet<QString> seen;
    QFile modules(Roots::system(QStringLiteral("/proc/modules")));
    // A few hundred lines of under a hundred bytes each.
    const QString table = modules.open(QIODevice::ReadOnly) ? QString::fromUtf8(modules.read(1 << 20)) : QString();
    for (const QString& line : nonEmptyLines(table)) {
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        const QString taints = fields.size() > 6 ? fields.last() : QString();
        if (fields.isEmpty() || !moduleName(fields[0]) || !taints.startsWith(u'(') || !taints.endsWith(u')'))
            continue;
        const bool outOfTree = taints.contains(u'O');
        const bool unsigned_ = taints.contains(u'E');
        if ((!outOfTree && !unsigned_) || seen.contains(fields[0]))
            continue;
        seen.insert(fields[0]);
        const QHash<QString, QString> info =
            modinfoFields(FS::run(QStringLiteral("/usr/sbin/modinfo"), {QStringLiteral("--"), fields[0]}));
        QStringList state{L("已加载")};
        if (outOfTree)
            state.append(L("树外模块"));
        if (unsigned_)
            state.append(L("未签名"));
        SystemExtensionInfo module{fields[0], fields[0], state.join(QStringLiteral(" · ")), std::nullopt};
        module.kernelModule = true;
        module.file = info.value(QStringLiteral("filename"));
        module.version = info.value(QStringLiteral("version"));
        module.signer = unsigned_ ? QString() : info.value(QStringLiteral("signer"));
        list.append(module);
    }

    // "name/version, kernel, arch: state" (older releases: "name, version, kernel,
    // arch: state"), one line per kernel it was built for; a module added but not
    // built names no kernel.
    for (const QString& line : nonEmptyLines(FS::run(QStringLiteral("/usr/sbin/dkms"), {QStringLiteral("status")}))) {
        const qsizetype colon = line.lastIndexOf(QLatin1String(": "));
        if (colon <= 0)
            continue;
        const QStringList head = line.left(colon).split(QLatin1String(", "));
        QString name = head[0];
        QString version;
        if (const qsizetype slash = name.indexOf(u'/'); slash > 0) {
            version = name.mid(slash + 1);
            name.truncate(slash);
        } else if (head.size() > 1) {
            version = head[1];
        }
        if (!moduleName(name) || seen.contains(name))
            continue;
        seen.insert(name);
        SystemExtensionInfo module{name, name, L("DKMS：{0}", line.mid(colon + 2).trimmed()), std::nullopt};
        module.kernelModule = true;
        module.version = version;
        list.append(module);
    }
    return list;
}
