#pragma once

#include <QByteArray>
#include <QString>

#include <linux/input.h>

#include <memory>
#include <utility>
#include <vector>

// An input device made through /dev/uinput. Events written to it reach the desktop
// as if a real device had sent them. Writes may come from several threads: each
// write() is one system call, which the kernel takes whole.
class UinputDevice {
public:
    struct Capabilities {
        QByteArray name;
        input_id id{};
        // (event type, code) pairs the device can send.
        std::vector<std::pair<int, int>> codes;
        // Absolute axes with their ranges.
        std::vector<input_absinfo> absInfo;
        std::vector<int> absCodes;
    };

    // Nothing when /dev/uinput cannot be opened for writing or refuses the device.
    static std::unique_ptr<UinputDevice> create(const Capabilities& caps);
    ~UinputDevice();
    UinputDevice(const UinputDevice&) = delete;
    UinputDevice& operator=(const UinputDevice&) = delete;

    // At most this many events go into one frame.
    static constexpr std::size_t frameCapacity = 80;
    // Sends the events followed by a report marker, in one write.
    bool send(const input_event* events, std::size_t count);
    // The kernel's name of the device ("input42").
    QString sysname() const { return m_sysname; }

    static QString path();

private:
    explicit UinputDevice(int fd)
        : m_fd(fd)
    {
    }
    int m_fd;
    QString m_sysname;
};
