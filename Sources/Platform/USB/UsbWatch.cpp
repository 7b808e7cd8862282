#include "UsbWatch.h"

#include <QSocketNotifier>

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace UsbEvents {

bool isDeviceAddOrRemove(const char* data, qsizetype size)
{
    bool subsystem = false, deviceType = false, action = false;
    qsizetype pos = 0;
    bool header = true;
    while (pos < size) {
        const void* end = std::memchr(data + pos, '\0', size_t(size - pos));
        const qsizetype length = end ? static_cast<const char*>(end) - (data + pos) : size - pos;
        const std::string_view field(data + pos, size_t(length));
        if (header) {
            // "add@/devices/…"; the fields below repeat what matters of it.
            if (field.find('@') == std::string_view::npos)
                return false;
            header = false;
        } else if (field == "SUBSYSTEM=usb") {
            subsystem = true;
        } else if (field == "DEVTYPE=usb_device") {
            deviceType = true;
        } else if (field == "ACTION=add" || field == "ACTION=remove") {
            action = true;
        }
        pos += length + 1;
    }
    return subsystem && deviceType && action;
}

} // namespace UsbEvents

namespace {

// The kernel's device events, read from a netlink socket on the owner's event loop.
class KernelUsbWatch : public UsbWatch {
public:
    explicit KernelUsbWatch(int fd)
        : m_fd(fd)
        , m_notifier(fd, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &KernelUsbWatch::drain);
    }
    ~KernelUsbWatch() override { ::close(m_fd); }

private:
    void drain()
    {
        bool any = false;
        for (;;) {
            sockaddr_nl sender{};
            iovec iov{m_buffer, sizeof m_buffer};
            msghdr msg{};
            msg.msg_name = &sender;
            msg.msg_namelen = sizeof sender;
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            const ssize_t got = ::recvmsg(m_fd, &msg, MSG_DONTWAIT);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                break; // EAGAIN: drained; ENOBUFS: events were lost, one change covers them
            }
            // Only the kernel itself (port 0) speaks for the devices; a message from
            // any process, or one cut short, is not believed.
            if (sender.nl_pid != 0 || (msg.msg_flags & MSG_TRUNC))
                continue;
            any = any || UsbEvents::isDeviceAddOrRemove(m_buffer, got);
        }
        if (any)
            emit changed();
    }

    int m_fd;
    QSocketNotifier m_notifier;
    char m_buffer[8192];
};

} // namespace

std::unique_ptr<UsbWatch> UsbWatch::open()
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    if (fd < 0)
        return nullptr;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = 1; // the kernel's own broadcast of device events
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<KernelUsbWatch>(fd);
}
