/*
 * Connects a hidraw file descriptor to the Qt event loop: the constructor opens the node and
 * attaches a read notifier, and readAvailable() passes each report to the handler. A negative m_fd
 * stands for both a failed open and a closed device, and sending, closing and the read loop all
 * test it.
 */
#include "HidrawDevice.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

HidrawDevice::HidrawDevice(const QString& node)
{
    m_fd = ::open(node.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        m_openError = errno;
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { readAvailable(); });
}

HidrawDevice::~HidrawDevice()
{
    close();
}

void HidrawDevice::setReportHandler(ReportHandler handler)
{
    m_handler = std::move(handler);
}

bool HidrawDevice::send(const QByteArray& report)
{
    if (m_fd < 0 || report.isEmpty())
        return false;
    ssize_t written;
    do
        written = ::write(m_fd, report.constData(), size_t(report.size()));
    while (written < 0 && errno == EINTR);
    // A partial write counts as failure.
    return written == report.size();
}

void HidrawDevice::close()
{
    // The destructor runs this again after an explicit close, and the cleared members make that a
    // no-op. The notifier is disabled before its descriptor is closed.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void HidrawDevice::readAvailable()
{
    // hidraw hands out one report per read; drain what is queued.
    const std::weak_ptr<char> life = m_life;
    while (m_fd >= 0) {
        const ssize_t n = ::read(m_fd, m_buffer, sizeof m_buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        if (n <= 0) {
            // The node is gone (unplugged) or broken: stop listening, or the notifier
            // would fire without end. Removal reaches the owner through udev.
            if (m_notifier)
                m_notifier->setEnabled(false);
            return;
        }
        const QByteArray report(reinterpret_cast<const char*>(m_buffer), qsizetype(n));
        if (m_handler)
            m_handler(report);
        // Tested through the local copy before the loop reads m_fd, because the handler may have
        // destroyed this object. If it only closed the device, the loop condition ends the
        // reading.
        if (life.expired())
            return;
    }
}
