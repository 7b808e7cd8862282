/*
 * Answers both questions by testing device nodes with access(). The mice come from udev, or from a
 * replacement listing guarded by a mutex; being able to read each of them gives the first right,
 * and a writable /dev/uinput on top gives the second. Nothing is cached, so an answer follows the
 * permissions at the time of the call.
 */
#include "InputTrust.h"

#include "OwnInputDevices.h"
#include "Roots.h"

#include <QFile>
#include <QMutex>

#include <libudev.h>
#include <unistd.h>

namespace InputTrust {

namespace {

QMutex hookMutex;
std::function<QStringList()> hook;

QByteArray text(const char* s)
{
    return s ? QByteArray(s) : QByteArray();
}

QStringList udevMice()
{
    QStringList nodes;
    udev* u = udev_new();
    if (!u)
        return nodes;
    if (udev_enumerate* e = udev_enumerate_new(u)) {
        udev_enumerate_add_match_subsystem(e, "input");
        udev_enumerate_add_match_sysname(e, "event*");
        udev_enumerate_add_match_property(e, "ID_INPUT_MOUSE", "1");
        udev_enumerate_scan_devices(e);
        udev_list_entry* entry;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e))
        {
            udev_device* d = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
            if (!d)
                continue;
            // The location text sits on the parent input device, not on the event node. The parent
            // belongs to d and goes away with it, so it gets no unref of its own.
            udev_device* input = udev_device_get_parent_with_subsystem_devtype(d, "input", nullptr);
            const QByteArray phys = input ? text(udev_device_get_sysattr_value(input, "phys")) : QByteArray();
            const QByteArray node = text(udev_device_get_devnode(d));
            // The tap's own copies of mice are its output, not a mouse to read.
            if (!node.isEmpty() && !phys.startsWith(OwnInputDevices::phys))
                nodes.append(Roots::system(QFile::decodeName(node)));
            udev_device_unref(d);
        }
        udev_enumerate_unref(e);
    }
    udev_unref(u);
    return nodes;
}

} // namespace

QStringList mouseNodes()
{
    {
        QMutexLocker lock(&hookMutex);
        // The replacement runs with the lock held and the mutex is not recursive, so it must not
        // call mouseNodes() or setMouseNodes() itself.
        if (hook)
            return hook();
    }
    return udevMice();
}

void setMouseNodes(std::function<QStringList()> list)
{
    QMutexLocker lock(&hookMutex);
    hook = std::move(list);
}

bool inputMonitoring()
{
    for (const QString& node : mouseNodes()) {
        if (::access(QFile::encodeName(node).constData(), R_OK) != 0)
            return false;
    }
    return true;
}

bool accessibility()
{
    return ::access(QFile::encodeName(Roots::system(QStringLiteral("/dev/uinput"))).constData(), W_OK) == 0
        && inputMonitoring();
}

} // namespace InputTrust
