/*
 * Builds the device map from two sources that both end in add(): the enumeration in open() and the
 * monitor events that receive() takes from the event loop. Each entry owns its node's descriptor
 * and notifier, and a readable node leads to read(), which drains it and reports one input call.
 * The matching and the callbacks have to be set before open(), because the devices already present
 * are filtered and reported during that call.
 */
#include "UdevHidManager.h"

#include "InputNodes.h"
#include "InputTrust.h"

#include <QFile>
#include <QSocketNotifier>

#include <libudev.h>
#include <linux/input.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// One reported device. It is the sole owner of its descriptor, so erasing or replacing the map
// entry ends the reading; fd stays -1 when the node is not read.
struct UdevHidManager::Entry {
    QVariantMap properties;
    QString node;
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Entry()
    {
        // The notifier goes before the close, or it would watch a closed descriptor whose number
        // may already belong to another file.
        notifier.reset();
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

// libudev returns null for a missing attribute; here that becomes an empty array.
QByteArray text(const char* s)
{
    return s ? QByteArray(s) : QByteArray();
}

// The parent devices found here are borrowed from the node and live as long as it does, so they
// are not unreferenced.
InputNodes::Facts factsOf(udev_device* node)
{
    InputNodes::Facts facts;
    auto flag = [&](const char* name) { return text(udev_device_get_property_value(node, name)) == "1"; };
    facts.mouse = flag("ID_INPUT_MOUSE");
    facts.keyboard = flag("ID_INPUT_KEYBOARD");
    if (udev_device* input = udev_device_get_parent_with_subsystem_devtype(node, "input", nullptr)) {
        facts.vendor = text(udev_device_get_sysattr_value(input, "id/vendor"));
        facts.product = text(udev_device_get_sysattr_value(input, "id/product"));
        facts.bustype = text(udev_device_get_sysattr_value(input, "id/bustype"));
        facts.name = text(udev_device_get_sysattr_value(input, "name"));
        facts.phys = text(udev_device_get_sysattr_value(input, "phys"));
    }
    if (udev_device* hid = udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr))
        facts.hidName = text(udev_device_get_property_value(hid, "HID_NAME"));
    return facts;
}

// The input subsystem also holds parents such as "input5" and nodes such as "mouse0"; the
// monitor's filter lets those through, so the name is tested here.
bool isEventNode(udev_device* device)
{
    const QByteArray sysname = text(udev_device_get_sysname(device));
    return sysname.startsWith("event") && udev_device_get_devnode(device);
}

} // namespace

UdevHidManager::UdevHidManager()
    : m_udev(udev_new())
{
}

UdevHidManager::~UdevHidManager()
{
    // Notifiers go first, while their descriptors are still open: unreferencing the monitor closes
    // its socket. The udev context goes last.
    m_devices.clear();
    m_monitorNotifier.reset();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

bool UdevHidManager::open()
{
    // A second call neither lists the devices again nor adds a second monitor.
    if (m_open)
        return m_readInput;
    m_open = true;
    // Settled before the enumeration, since add() uses it to decide whether to open a node.
    m_readInput = InputTrust::inputMonitoring();
    if (!m_udev)
        return m_readInput;

    // The monitor listens before the enumeration, so a device attached in between is
    // not missed; one reported twice replaces its own record.
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // When the monitor cannot be set up, the devices present now are still listed below, but later
    // changes go unnoticed.
    if (m_monitor && udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "input", nullptr) == 0
        && udev_monitor_enable_receiving(m_monitor) == 0) {
        m_monitorNotifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
        QObject::connect(m_monitorNotifier.get(), &QSocketNotifier::activated, m_monitorNotifier.get(),
                         [this] { receive(); });
    }

    if (udev_enumerate* enumerate = udev_enumerate_new(m_udev)) {
        udev_enumerate_add_match_subsystem(enumerate, "input");
        udev_enumerate_add_match_sysname(enumerate, "event*");
        udev_enumerate_scan_devices(enumerate);
        udev_list_entry* entry;
        // The list entries belong to the enumeration, so it is released only after the loop.
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
        {
            if (udev_device* device = udev_device_new_from_syspath(m_udev, udev_list_entry_get_name(entry))) {
                add(device);
                udev_device_unref(device);
            }
        }
        udev_enumerate_unref(enumerate);
    }
    return m_readInput;
}

void UdevHidManager::receive()
{
    // One activation may stand for several queued events, so they are taken until none is left.
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const QByteArray action = text(udev_device_get_action(device));
        if (action == "add" || action == "change")
            add(device);
        else if (action == "remove")
            remove(device);
        udev_device_unref(device);
    }
}

void UdevHidManager::add(udev_device* device)
{
    if (!isEventNode(device))
        return;
    const auto properties = InputNodes::describe(factsOf(device), m_matching);
    if (!properties)
        return;
    const Device id = Device(udev_device_get_devnum(device));
    auto entry = std::make_unique<Entry>();
    entry->properties = *properties;
    entry->node = QString::fromLocal8Bit(udev_device_get_devnode(device));
    // A node that fails to open is still reported as a device, just without input.
    if (m_readInput) {
        entry->fd = ::open(QFile::encodeName(entry->node).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (entry->fd >= 0) {
            // The lambda holds the number, not the entry, and read() looks it up again. The
            // connection ends with the notifier.
            entry->notifier = std::make_unique<QSocketNotifier>(entry->fd, QSocketNotifier::Read);
            QObject::connect(entry->notifier.get(), &QSocketNotifier::activated, entry->notifier.get(),
                             [this, id] { read(id); });
        }
    }
    // For a known number this destroys the old entry, closing its descriptor, and matched is
    // called again.
    m_devices[id] = std::move(entry);
    if (m_callbacks.matched)
        m_callbacks.matched(id);
}

void UdevHidManager::remove(udev_device* device)
{
    const Device id = Device(udev_device_get_devnum(device));
    // Nodes that add() turned away are not in the map, so their removal is not reported.
    if (m_devices.erase(id) && m_callbacks.removed)
        m_callbacks.removed(id);
}

void UdevHidManager::read(Device device)
{
    const auto it = m_devices.find(device);
    if (it == m_devices.end())
        return;
    Entry& entry = *it->second;
    input_event events[64];
    bool any = false;
    for (;;) {
        // The events themselves are dropped; only their arrival counts. A burst of 100 takes a
        // read of 64, one of 36 and one that fails with EAGAIN, then makes a single input call.
        const ssize_t n = ::read(entry.fd, events, sizeof events);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && (errno == EINTR))
            continue;
        // n == 0 is tested first because errno means nothing then. Without disabling the notifier,
        // a dead descriptor would stay readable and wake the event loop endlessly.
        if (n == 0 || errno != EAGAIN) {
            // The device went away; its removal follows from the monitor.
            entry.notifier->setEnabled(false);
        }
        break;
    }
    if (any && m_callbacks.input)
        m_callbacks.input(device);
}

std::optional<QVariant> UdevHidManager::property(Device device, const QString& key) const
{
    const auto it = m_devices.find(device);
    if (it == m_devices.end() || !it->second->properties.contains(key))
        return std::nullopt;
    return it->second->properties.value(key);
}

QList<HidManager::Device> UdevHidManager::devices() const
{
    QList<Device> out;
    for (const auto& [device, entry] : m_devices)
        out.append(device);
    return out;
}

QStringList UdevHidManager::eventNodes(Device device) const
{
    const auto it = m_devices.find(device);
    return it == m_devices.end() ? QStringList{} : QStringList{it->second->node};
}
