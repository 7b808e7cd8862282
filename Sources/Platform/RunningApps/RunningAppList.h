#pragma once

#include "ProcessTable.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// One running application as the desktop sees it.
struct RunningApp {
    enum class Policy { Regular, Accessory, Prohibited };
    qint32 pid = 0;
    QString name; // the displayed name; may be empty
    // The application bundle (".app") its executable lies in, else the executable
    // itself; may be empty.
    QString bundlePath;
    Policy policy = Policy::Prohibited;
    // The icon of its desktop entry: a theme icon name or an absolute file path;
    // empty when it has none.
    QString icon;
    // When the process started (ProcessInfo::start); 0 when unknown.
    quint64 start = 0;
};

// Lists the running applications of the current user. The machine's provider
// counts as an application every process of the user that owns a window of the
// desktop (a regular application), is the topmost process of its group, or runs
// an executable inside an application bundle ("X.app/Contents/MacOS/…"); those
// without a window are background ones. Safe to call from any thread.
class RunningAppList {
public:
    virtual ~RunningAppList() = default;
    virtual QList<RunningApp> list() = 0;
    // The same from a process table the caller has just read, so the monitor's
    // cycle walks /proc once; providers that do not read processes ignore it.
    virtual QList<RunningApp> listFrom(const QList<ProcessInfo>& processes)
    {
        Q_UNUSED(processes);
        return list();
    }

    // Asks the application to quit as its own quit command would: the window
    // manager is asked to close each of its top-level windows; an application
    // without windows, or with no X server to ask, gets SIGTERM. Never a forced
    // kill, so the application may still ask about unsaved work. Refused (false)
    // for an id of 0 or below, for this process, for another user's process, and
    // when the id no longer belongs to the process that started at `start` (the
    // list may be seconds old and the id reused since). Any thread.
    virtual bool terminate(qint32 pid, quint64 start);

    // The provider of this machine, or the one installed with setSystem().
    static std::shared_ptr<RunningAppList> system();
    // Replaces the provider system() returns (tests install a fake list); nullptr
    // restores the machine's own.
    static void setSystem(std::shared_ptr<RunningAppList> provider);

    // Where the machine's provider learns which processes own a window: process id
    // → the window's class name. The application installs the desktop's window
    // list; until then no process counts as owning a window.
    using WindowOwners = std::function<QHash<qint32, QString>()>;
    static void setWindowOwners(WindowOwners owners);
    // How terminate() asks the window manager to close a process's windows: the
    // number of windows asked, or -1 when no X server answers. The application
    // installs the desktop's window list; until then no window is closed this way.
    using WindowCloser = std::function<int(qint32 pid)>;
    static void setWindowCloser(WindowCloser closer);

    // The running application each of `processes` counts toward, by process id:
    // walking up from the process through its parents as far as the process
    // responsible for it, the first that owns a window (a regular application);
    // else the responsible process when it is one of `running`; else the process
    // itself when it is. Looking for a window first matters where a session keeps
    // all of a user's programs in one control group (startx, a wrapper such as
    // dbus-run-session): the responsible process is then the session's first one,
    // which has no window, and would otherwise take every application's share.
    // Processes that count toward none are left out.
    static QHash<qint32, qint32> owners(const QList<ProcessInfo>& processes, const QList<RunningApp>& running);

    // The bundle an executable belongs to: the path before "/Contents/MacOS/" when
    // that ends in ".app"; empty otherwise.
    static QString bundleOf(const QString& executable);
};
