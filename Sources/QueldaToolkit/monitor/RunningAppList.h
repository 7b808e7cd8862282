#pragma once

#include "Sampler.h"

#include <QList>
#include <QString>

#include <memory>

// One running application as the desktop sees it.
struct RunningApp {
    enum class Policy { Regular, Accessory, Prohibited };
    qint32 pid = 0;
    QString name;        // the displayed name; may be empty
    QString bundlePath;  // the executable's location; may be empty
    Policy policy = Policy::Prohibited;
};

// Lists the running applications of the current user. The machine's provider takes
// the owners of the desktop's windows as regular applications where an X server is
// reachable, and the user's other top-level processes as background ones. Safe to
// call from any thread.
class RunningAppList {
public:
    virtual ~RunningAppList() = default;
    virtual QList<RunningApp> list() = 0;
    // The same from a process reading the caller has just taken, so the monitor's
    // cycle walks /proc once; providers that do not read processes ignore it.
    virtual QList<RunningApp> listFrom(const QList<Sampler::Process>& processes)
    {
        Q_UNUSED(processes);
        return list();
    }

    // The provider of this machine.
    static std::shared_ptr<RunningAppList> system();
};
