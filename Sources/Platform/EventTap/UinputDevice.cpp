/*
 * Declares a device's abilities on a fresh uinput descriptor, has the kernel create it, and then
 * writes event frames to it. The object owns the descriptor, and the device lives as long as the
 * object.
 */
#include "UinputDevice.h"

#include "OwnInputDevices.h"
#include "Roots.h"

#include <QFile>

#include <linux/uinput.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

QString UinputDevice::path()
{
    return Roots::system(QStringLiteral("/dev/uinput"));
}

std::unique_ptr<UinputDevice> UinputDevice::create(const Capabilities& caps)
{
    const int fd = ::open(QFile::encodeName(path()).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // Takes over the descriptor at once, so each later return closes it.
    std::unique_ptr<UinputDevice> device(new UinputDevice(fd));
    // Everything up to UI_DEV_CREATE must come before it, as the kernel accepts no new abilities
    // afterwards. After the first failure, ok stays false and the remaining requests are skipped.
    bool ok = ::ioctl(fd, UI_SET_PHYS, OwnInputDevices::phys) == 0;
    for (const auto& [type, code] : caps.codes) {
        ok = ok && ::ioctl(fd, UI_SET_EVBIT, type) == 0;
        switch (type) {
        case EV_KEY: ok = ok && ::ioctl(fd, UI_SET_KEYBIT, code) == 0; break;
        case EV_REL: ok = ok && ::ioctl(fd, UI_SET_RELBIT, code) == 0; break;
        case EV_MSC: ok = ok && ::ioctl(fd, UI_SET_MSCBIT, code) == 0; break;
        default: break;
        }
    }
    for (std::size_t i = 0; ok && i < caps.absCodes.size() && i < caps.absInfo.size(); ++i) {
        uinput_abs_setup abs{};
        abs.code = std::uint16_t(caps.absCodes[i]);
        abs.absinfo = caps.absInfo[i];
        ok = ::ioctl(fd, UI_SET_EVBIT, EV_ABS) == 0 && ::ioctl(fd, UI_SET_ABSBIT, caps.absCodes[i]) == 0
            && ::ioctl(fd, UI_ABS_SETUP, &abs) == 0;
    }
    uinput_setup setup{};
    setup.id = caps.id;
    // The struct is zeroed and its last byte is never written, so a name that is too long is cut
    // but still ended.
    std::strncpy(setup.name, caps.name.constData(), UINPUT_MAX_NAME_SIZE - 1);
    ok = ok && ::ioctl(fd, UI_DEV_SETUP, &setup) == 0 && ::ioctl(fd, UI_DEV_CREATE) == 0;
    if (!ok)
        return nullptr; // the destructor closes the node; nothing was created
    // Asked only after creation, when the name exists. A failure leaves sysname() empty and the
    // device usable.
    char sysname[64] = {};
    if (::ioctl(fd, UI_GET_SYSNAME(sizeof sysname - 1), sysname) >= 0)
        device->m_sysname = QString::fromLatin1(sysname);
    return device;
}

UinputDevice::~UinputDevice()
{
    ::ioctl(m_fd, UI_DEV_DESTROY);
    ::close(m_fd);
}

bool UinputDevice::send(const input_event* events, std::size_t count)
{
    // One place more than the capacity, for the report marker that makes readers act on the events
    // before it.
    input_event frame[frameCapacity + 1];
    count = std::min(count, frameCapacity);
    std::memcpy(frame, events, count * sizeof(input_event));
    frame[count] = input_event{};
    frame[count].type = EV_SYN;
    frame[count].code = SYN_REPORT;
    const ssize_t size = ssize_t((count + 1) * sizeof(input_event));
    ssize_t written;
    do
        written = ::write(m_fd, frame, size_t(size));
    while (written < 0 && errno == EINTR);
    return written == size;
}
