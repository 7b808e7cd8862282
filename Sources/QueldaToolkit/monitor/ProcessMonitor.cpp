/*
 * Keeps the lists of processes, open ports and network traffic for the page that shows them, and
 * ends processes on request. While at least one view is visible, a timer runs ps, lsof and nettop
 * on the pool; their text is parsed there into rows, and the results are posted to the main
 * thread, which stores them and signals only real changes. Processes and ports travel together in
 * one listing, while traffic has its own run. Each listing also records process identities, and a
 * signal is sent only against such a record, so a pid must have been listed before it can be
 * ended.
 */
#include "ProcessMonitor.h"

#include "FS.h"
#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"
#include "ToolColumns.h"

#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>
#include <unistd.h>

namespace {

// A process id as the tools print it: plain decimal digits, no sign, above 0 and
// within 32 bits. Anything else names no process that may be signalled.
std::optional<qint32> processId(QStringView text)
{
    // Ten digits are enough for 2147483647, and a number of that length cannot overflow the 64-bit
    // sum below.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value <= 0 || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

std::optional<double> finiteNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The icon an application is known by in the desktop's icon theme: its executable's
// or bundle's name.
// The icon of the application's desktop entry; without one, the theme icon named
// like its bundle or executable.
QString iconName(const RunningApp& app)
{
    return app.icon.isEmpty() ? QFileInfo(app.bundlePath).completeBaseName().toLower() : app.icon;
}

} // namespace

QString ProcInfo::name() const
{
    // Only a path is cut to its last component: a kernel thread's name such as
    // "ksoftirqd/0" is shown whole.
    return path.startsWith(u'/') ? path.mid(path.lastIndexOf(u'/') + 1) : path;
}

// The last colon separates the port, because an IPv6 address has colons of its own: "[::1]:631"
// gives "631".
QString PortInfo::port() const
{
    const qsizetype colon = address.lastIndexOf(u':');
    return colon < 0 ? address : address.mid(colon + 1);
}

// Identifies a socket by process, protocol and address, for example "812-TCP-*:80"; two
// descriptors that agree in all three share one id.
QString PortInfo::id() const
{
    return QString::number(pid) + u'-' + proto + u'-' + address;
}

// The result of one pass, handed over as a whole so that the identities used for signalling belong
// to the same pass as the rows on show.
struct ProcessMonitor::Listing {
    QHash<qint32, ProcessIdentity> identities;
    QList<ProcInfo> processes;
    QList<PortInfo> ports;
};

ProcessMonitor& ProcessMonitor::shared()
{
    static ProcessMonitor* instance = new ProcessMonitor();
    return *instance;
}

ProcessMonitor::ProcessMonitor(Signaller signaller, std::shared_ptr<RunningAppList> runningApps, QObject* parent)
    : QObject(parent)
    , m_signaller(signaller ? std::move(signaller) : Signaller(&ProcessSignal::send))
    , m_runningApps(runningApps ? std::move(runningApps) : RunningAppList::system())
    , m_portsOfEveryUser(::geteuid() == 0)
{
}

ProcessMonitor::~ProcessMonitor() = default;

// Answers from the last listing, so it is false for every process until the first one has arrived.
// The user compared is the one recorded with the identity.
bool ProcessMonitor::canEnd(qint32 pid) const
{
    if (pid <= 0 || pid == ::getpid())
        return false;
    const auto identity = m_identities.constFind(pid);
    return identity != m_identities.constEnd() && identity->uid == ::getuid();
}

// Requests made during a listing are merged: three calls while one runs lead to a single further
// listing, which shows the effect of whatever happened since. A traffic run is not repeated that
// way; a call during one is simply dropped.
void ProcessMonitor::refresh()
{
    if (m_listingRunning)
        m_listingAgain = true;
    else
        startListing();
    if (!m_trafficRunning)
        startTraffic();
}

void ProcessMonitor::startListing()
{
    m_listingRunning = true;
    m_listingAgain = false;
    QPointer<ProcessMonitor> self(this);
    Pools::tasks().start([self] {
        Listing listing;
        // Identities first: a process that replaces a listed one in between then
        // differs from its recorded start and is never signalled by mistake.
        listing.identities = ProcessTable::identities();
        listing.processes = readProcesses();
        listing.ports = readPorts();
        MainThread::post(self, [listing](ProcessMonitor* m) { m->finishListing(listing); });
    });
}

// Runs on the main thread. The identities are replaced first, so that a slot of either signal that
// calls canEnd gets answers for the new rows. Processes are signalled before the ports are stored,
// so a slot of processesChanged still sees the old ports.
void ProcessMonitor::finishListing(Listing listing)
{
    m_listingRunning = false;
    m_identities = std::move(listing.identities);
    if (m_processes != listing.processes) {
        m_processes = std::move(listing.processes);
        emit processesChanged();
    }
    if (m_ports != listing.ports) {
        m_ports = std::move(listing.ports);
        emit portsChanged();
    }
    // Last, after this pass is published; startListing clears the request, so one request starts
    // one pass.
    if (m_listingAgain)
        startListing();
}

void ProcessMonitor::startTraffic()
{
    m_trafficRunning = true;
    QPointer<ProcessMonitor> self(this);
    std::shared_ptr<RunningAppList> provider = m_runningApps;
    Pools::tasks().start([self, provider] {
        const QList<TrafficRow> rows = readTraffic();
        QList<ProcessInfo> table;
        QList<RunningApp> apps;
        // The process table and applications matter only for naming rows. Both come from the same
        // reading of the table, so the owners worked out from them fit together. Without rows, the
        // empty result still goes on and clears the traffic shown before.
        if (!rows.isEmpty()) {
            table = ProcessTable::Reader::shared().read();
            apps = provider->listFrom(table);
        }
        MainThread::post(self, [rows, table, apps](ProcessMonitor* m) {
            m->m_trafficRunning = false;
            const QList<TrafficInfo> traffic = groupTraffic(rows, table, apps);
            if (m->m_traffic != traffic) {
                m->m_traffic = traffic;
                emit m->trafficChanged();
            }
        });
    });
}

// Counts the views that show the lists; the first one starts the timer, and later ones share it.
// The direct refresh spares that first view a wait of one whole period.
void ProcessMonitor::appear()
{
    ++m_visible;
    if (m_timer)
        return;
    refresh();
    m_timer = new QTimer(this);
    m_timer->setInterval(periodMs);
    connect(m_timer, &QTimer::timeout, this, &ProcessMonitor::refresh);
    m_timer->start();
}

// Must be paired with appear. A surplus call takes the count to -1, and the reset at the end
// brings it back to 0, so the next appear counts correctly. A run already on the pool still
// finishes and publishes.
void ProcessMonitor::disappear()
{
    --m_visible;
    if (m_visible > 0)
        return;
    delete m_timer;
    m_timer = nullptr;
    m_visible = 0;
}

void ProcessMonitor::kill(qint32 pid, bool force)
{
    // Never a group, every process, or this program itself.
    if (pid <= 0 || pid == ::getpid())
        return;
    // A pid without a recorded identity is not signalled, since nothing could tell whether it is
    // still the process the user saw. The listing is renewed instead.
    const auto identity = m_identities.constFind(pid);
    if (identity == m_identities.constEnd()) {
        refresh();
        return;
    }
    // The signaller gets the recorded identity rather than the bare pid, which the system may have
    // given to another process by now. A signal that was sent also clears an earlier refusal's
    // message.
    switch (m_signaller(*identity, force ? SIGKILL : SIGTERM)) {
    case ProcessSignal::Outcome::sent:
        setMessage(std::nullopt);
        refresh();
        break;
    case ProcessSignal::Outcome::gone:
    case ProcessSignal::Outcome::replaced:
        // The listing was out of date: show what runs now, without a message.
        refresh();
        break;
    case ProcessSignal::Outcome::refused: setMessage(L("无法结束进程 {0}：它属于系统或其他用户。", pid)); break;
    }
}

// Setting the same text again emits nothing, so repeated refusals for one process signal once.
void ProcessMonitor::setMessage(const std::optional<QString>& message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

// The "=" after each column name suppresses the header, so the parser has no first line to skip.
// The command comes last because it may contain spaces.
QList<ProcInfo> ProcessMonitor::readProcesses()
{
    return parseProcesses(FS::run(QStringLiteral("/bin/ps"),
                                  {QStringLiteral("-axo"), QStringLiteral("pid=,user=,%cpu=,rss=,comm=")},
                                  toolTimeLimitMs));
}

// Two runs one after the other, each with its own time limit, because the state filter applies to
// TCP alone.
QList<PortInfo> ProcessMonitor::readPorts()
{
    const QString lsof = QStringLiteral("/usr/sbin/lsof");
    const QString tcp = FS::run(lsof, {QStringLiteral("-nP"), QStringLiteral("-iTCP"), QStringLiteral("-sTCP:LISTEN")},
                                toolTimeLimitMs);
    const QString udp = FS::run(lsof, {QStringLiteral("-nP"), QStringLiteral("-iUDP")}, toolTimeLimitMs);
    return parsePorts(tcp, udp);
}

QList<TrafficRow> ProcessMonitor::readTraffic()
{
    return parseTraffic(FS::run(QStringLiteral("/usr/bin/nettop"),
                                {QStringLiteral("-P"), QStringLiteral("-d"), QStringLiteral("-L"), QStringLiteral("2"),
                                 QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-J"),
                                 QStringLiteral("bytes_in,bytes_out"), QStringLiteral("-x")},
                                toolTimeLimitMs));
}

QList<ProcInfo> ProcessMonitor::parseProcesses(const QString& output)
{
    // Resident sizes are KiB; a larger figure would overflow the byte count.
    constexpr qint64 maxKiB = std::numeric_limits<qint64>::max() / 1024;
    QList<ProcInfo> list;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = ToolColumns::split(line, 5);
        if (f.size() != 5)
            continue;
        const std::optional<qint32> pid = processId(f[0]);
        const std::optional<double> cpu = finiteNumber(f[2]);
        bool rssOk = false;
        const qint64 kib = f[3].toLongLong(&rssOk);
        // One bad field drops the whole row rather than showing a wrong figure. A size of 2048 KiB
        // passes and is stored as 2097152 bytes.
        if (!pid || !cpu || !rssOk || kib < 0 || kib > maxKiB)
            continue;
        list.append(ProcInfo{*pid, f[1], *cpu, kib * 1024, f[4]});
    }
    return list;
}

// Takes command, pid, user, descriptor and so on by position: in "web 812 ann 6u IPv4 0x1 0t0 TCP
// *:80 (LISTEN)" field 0 is the command, 1 the pid, 2 the user and 8 the address. The first line
// of each output is the header and is dropped.
QList<PortInfo> ProcessMonitor::parsePorts(const QString& tcpOutput, const QString& udpOutput)
{
    QList<PortInfo> list;
    QSet<QString> seen;
    const auto read = [&](const QString& output, const QString& proto) {
        QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            lines.removeFirst();
        for (const QString& line : std::as_const(lines)) {
            const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
            if (f.size() < 9)
                continue;
            const std::optional<qint32> pid = processId(f[1]);
            if (!pid)
                continue;
            const QString& address = f[8];
            // For UDP, a connected socket ("->") or one without a port ("*:*") is nobody's open
            // port.
            if (proto == u"UDP" && (address.contains(QLatin1String("->")) || address.endsWith(QLatin1String(":*"))))
                continue;
            PortInfo port{f[0], *pid, f[2], proto, address};
            // A process that listens on the same port over IPv4 and IPv6 shows "*:80" twice; one
            // entry remains.
            if (seen.contains(port.id()))
                continue;
            seen.insert(port.id());
            list.append(port);
        }
    };
    read(tcpOutput, QStringLiteral("TCP"));
    read(udpOutput, QStringLiteral("UDP"));
    // Compares ports as numbers, so 80 comes before 443, which as text would sort the other way. A
    // port that is no number counts as 0 and comes first.
    const auto number = [](const PortInfo& p) {
        bool ok = false;
        const qint64 n = p.port().toLongLong(&ok);
        return ok ? n : 0;
    };
    // Stable, so at an equal port TCP entries stay ahead of UDP ones, as they were read.
    std::stable_sort(list.begin(), list.end(),
                     [&number](const PortInfo& a, const PortInfo& b) { return number(a) < number(b); });
    return list;
}

QList<TrafficRow> ProcessMonitor::parseTraffic(const QString& output)
{
    // The header of the last sample: its rows cover the last second.
    static const QString header = QStringLiteral(",bytes_in,bytes_out,");
    // Output without the header is parsed from its start, and lines that do not fit are then
    // dropped one by one.
    const qsizetype at = output.lastIndexOf(header);
    const QString text = at < 0 ? output : output.mid(at + header.size());
    QList<TrafficRow> rows;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u',');
        if (f.size() < 3)
            continue;
        // The pid follows the last dot, since the name may hold dots itself: "a.b.812,1500,300,"
        // gives the name "a.b", pid 812, 1500 down and 300 up.
        const qsizetype dot = f[0].lastIndexOf(u'.');
        if (dot < 0)
            continue;
        const std::optional<qint32> pid = processId(QStringView(f[0]).mid(dot + 1));
        const std::optional<double> down = finiteNumber(f[1]);
        const std::optional<double> up = finiteNumber(f[2]);
        // Rows that moved nothing in either direction are dropped, so idle processes do not
        // appear.
        if (!pid || !down || !up || *down < 0 || *up < 0 || !(*down + *up > 0))
            continue;
        rows.append(TrafficRow{*pid, f[0].left(dot), *down, *up});
    }
    return rows;
}

// Adds up the rows of each application under its name: if processes 20 and 21 both belong to one
// application, with 100 down and 10 up, and 50 down and 5 up, it shows 150 and 15. The map holds
// pointers into the caller's list, which must stay unchanged until the function returns.
QList<TrafficInfo> ProcessMonitor::groupTraffic(const QList<TrafficRow>& rows, const QList<ProcessInfo>& processes,
                                                const QList<RunningApp>& apps)
{
    QHash<qint32, const RunningApp*> byPid;
    for (const RunningApp& app : apps)
        byPid.insert(app.pid, &app);
    const QHash<qint32, qint32> owners = RunningAppList::owners(processes, apps);
    QList<TrafficInfo> groups;
    QHash<QString, qsizetype> index;
    for (const TrafficRow& row : rows) {
        // A process no application owns looks up pid 0, which finds nothing; the row then keeps
        // its own name and has no icon.
        const RunningApp* app = byPid.value(owners.value(row.pid));
        const QString name = app && !app->name.isEmpty() ? app->name : row.name;
        const auto found = index.constFind(name);
        if (found != index.constEnd()) {
            groups[*found].down += row.down;
            groups[*found].up += row.up;
            continue;
        }
        // Records the position the group is about to take. These positions hold only while groups
        // are appended, so the sort by total traffic has to wait until the last row is in.
        index.insert(name, groups.size());
        groups.append(TrafficInfo{name, app ? iconName(*app) : QString(), row.down, row.up});
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const TrafficInfo& a, const TrafficInfo& b) { return a.down + a.up > b.down + b.up; });
    return groups;
}
