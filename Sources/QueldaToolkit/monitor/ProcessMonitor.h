#pragma once

#include "ProcessSignal.h"
#include "ProcessTable.h"
#include "RunningAppList.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

// One running process as ps lists it. Identified by its pid.
struct ProcInfo {
    qint32 pid = 0;
    QString user;      // the owner's name as ps prints it
    double cpu = 0;    // processor share in percent
    qint64 memory = 0; // resident bytes
    QString path;      // the executable's path; may hold spaces

    // The last component of the path; a name that is no path (a kernel thread's)
    // whole.
    QString name() const;
    friend bool operator==(const ProcInfo&, const ProcInfo&) = default;
};

// One listening TCP socket or bound UDP socket and the process holding it.
struct PortInfo {
    QString command;
    qint32 pid = 0;
    QString user;
    QString proto;   // "TCP" or "UDP"
    QString address; // local address, ":" and port

    // The text after the last ":" of the address (all of it without one).
    QString port() const;
    // pid, "-", proto, "-", address.
    QString id() const;
    friend bool operator==(const PortInfo&, const PortInfo&) = default;
};

// The traffic of one application in the last second. Identified by its name.
struct TrafficInfo {
    QString name;
    // The application's icon: a theme icon name or a file path; empty for a plain
    // process.
    QString icon;
    double down = 0; // bytes received
    double up = 0;   // bytes sent
    friend bool operator==(const TrafficInfo&, const TrafficInfo&) = default;
};

// One process's traffic as the traffic tool reports it.
struct TrafficRow {
    qint32 pid = 0;
    QString name;
    double down = 0;
    double up = 0;
    friend bool operator==(const TrafficRow&, const TrafficRow&) = default;
};

// The running processes, the open ports and the traffic per application, read
// from ps, lsof and nettop every 3 seconds while a processes page is on screen, and
// ending a process on request with the user's own rights. Main thread only; the
// tools run on the worker pool.
//
// A listing can be seconds old when the user acts on it, so each listing keeps the
// identity (owner and start time) of every process it saw: a process is offered
// for ending only when it is the user's own, by numeric user id, and the signal
// reaches it only while it is still the process that was listed.
class ProcessMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int periodMs = 3000;
    // A tool that runs longer is ended and counts as having printed nothing.
    static constexpr int toolTimeLimitMs = 10000;

    using Signaller = std::function<ProcessSignal::Outcome(const ProcessIdentity&, int signal)>;

    static ProcessMonitor& shared();

    // A model that signals through `signaller` and asks `runningApps` for the
    // applications; the shared one uses the machine's own.
    explicit ProcessMonitor(Signaller signaller = {}, std::shared_ptr<RunningAppList> runningApps = nullptr,
                            QObject* parent = nullptr);
    ~ProcessMonitor() override;

    const QList<ProcInfo>& processes() const { return m_processes; }
    const QList<PortInfo>& ports() const { return m_ports; }
    const QList<TrafficInfo>& traffic() const { return m_traffic; }
    const std::optional<QString>& message() const { return m_message; }
    int visible() const { return m_visible; }
    bool cycling() const { return m_timer != nullptr; }

    // Whether the port list can hold every user's ports: the kernel tells which
    // process holds a socket only to the process's owner and to root, so a plain
    // user's list holds the user's own ports alone. Tests set it.
    bool portsOfEveryUser() const { return m_portsOfEveryUser; }
    void setPortsOfEveryUser(bool every) { m_portsOfEveryUser = every; }

    // True when the listed process may be ended from a page: it is the user's own
    // by numeric user id, and not this program.
    bool canEnd(qint32 pid) const;

    // Starts a process-and-port read (or, while one runs, another right after it)
    // and a traffic read unless one runs; returns at once.
    void refresh();
    // A processes page appeared or went away; the refresh cycle runs while one is shown.
    void appear();
    void disappear();
    // Ends a listed process with SIGTERM, or SIGKILL when forced.
    void kill(qint32 pid, bool force);

    // The readers: each runs its tool and parses the output (worker threads).
    static QList<ProcInfo> readProcesses();
    static QList<PortInfo> readPorts();
    static QList<TrafficRow> readTraffic();

    // The parsers of the tools' outputs. Lines that do not parse are skipped.
    static QList<ProcInfo> parseProcesses(const QString& output);
    static QList<PortInfo> parsePorts(const QString& tcpOutput, const QString& udpOutput);
    static QList<TrafficRow> parseTraffic(const QString& output);
    // Sums the rows per application: the running application the row's process
    // belongs to in `processes` (RunningAppList::owners), else the process under
    // its own name. Largest total first.
    static QList<TrafficInfo> groupTraffic(const QList<TrafficRow>& rows, const QList<ProcessInfo>& processes,
                                           const QList<RunningApp>& apps);

signals:
    void processesChanged();
    void portsChanged();
    void trafficChanged();
    void messageChanged();

private:
    struct Listing;
    void startListing();
    void finishListing(Listing listing);
    void startTraffic();
    void setMessage(const std::optional<QString>& message);

    Signaller m_signaller;
    std::shared_ptr<RunningAppList> m_runningApps;
    QList<ProcInfo> m_processes;
    QList<PortInfo> m_ports;
    QList<TrafficInfo> m_traffic;
    QHash<qint32, ProcessIdentity> m_identities;
    std::optional<QString> m_message;
    QTimer* m_timer = nullptr;
    int m_visible = 0;
    bool m_listingRunning = false;
    bool m_listingAgain = false;
    bool m_trafficRunning = false;
    bool m_portsOfEveryUser;
};
