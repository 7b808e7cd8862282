#include "RunningAppList.h"

#include "ProcFiles.h"
#include "Roots.h"
#include "Sampler.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The process ids and class names of the desktop's top-level windows, from the
// window manager's client list.
class WindowOwners {
public:
    ~WindowOwners()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    QHash<qint32, QString> read()
    {
        QHash<qint32, QString> owners;
        if (!m_display) {
            if (qEnvironmentVariableIsEmpty("DISPLAY"))
                return owners;
            m_display = XOpenDisplay(nullptr);
            if (!m_display)
                return owners;
        }
        const Atom clientList = XInternAtom(m_display, "_NET_CLIENT_LIST", True);
        const Atom wmPid = XInternAtom(m_display, "_NET_WM_PID", True);
        if (clientList == None || wmPid == None)
            return owners;
        Atom type;
        int format;
        unsigned long count = 0, rest;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), clientList, 0, 4096, False, XA_WINDOW, &type,
                               &format, &count, &rest, &data) != Success || !data || format != 32) {
            if (data)
                XFree(data);
            return owners;
        }
        const auto* windows = reinterpret_cast<const Window*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            unsigned char* pidData = nullptr;
            unsigned long n = 0;
            if (XGetWindowProperty(m_display, windows[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &rest,
                                   &pidData) == Success && pidData && n == 1 && format == 32) {
                const qint32 pid = qint32(*reinterpret_cast<const unsigned long*>(pidData));
                XClassHint hint{};
                QString name;
                if (XGetClassHint(m_display, windows[i], &hint)) {
                    name = QString::fromLocal8Bit(hint.res_class);
                    XFree(hint.res_name);
                    XFree(hint.res_class);
                }
                if (pid > 0 && !owners.contains(pid))
                    owners.insert(pid, name);
            }
            if (pidData)
                XFree(pidData);
        }
        XFree(data);
        return owners;
    }

private:
    Display* m_display = nullptr;
};

class SystemApps : public RunningAppList {
public:
    QList<RunningApp> list() override { return listFrom(Sampler::readProcesses()); }

    QList<RunningApp> listFrom(const QList<Sampler::Process>& processes) override
    {
        QMutexLocker locker(&m_mutex);
        const QHash<qint32, QString> windows = m_windows.read();
        QList<RunningApp> apps;
        for (const Sampler::Process& p : processes) {
            const bool ownsWindow = windows.contains(p.pid);
            if (p.responsible != p.pid && !ownsWindow)
                continue;
            RunningApp app;
            app.pid = p.pid;
            app.policy = ownsWindow ? RunningApp::Policy::Regular : RunningApp::Policy::Prohibited;
            app.name = windows.value(p.pid);
            if (app.name.isEmpty())
                app.name = QString::fromUtf8(ProcFiles::read(QStringLiteral("/proc/%1/comm").arg(p.pid), 64)
                                                 .value_or(QByteArray()).trimmed());
            app.bundlePath = QFile::symLinkTarget(Roots::system(QStringLiteral("/proc/%1/exe").arg(p.pid)));
            apps.append(app);
        }
        return apps;
    }

private:
    QMutex m_mutex;
    WindowOwners m_windows;
};

} // namespace

std::shared_ptr<RunningAppList> RunningAppList::system()
{
    static std::shared_ptr<RunningAppList> shared = std::make_shared<SystemApps>();
    return shared;
}
