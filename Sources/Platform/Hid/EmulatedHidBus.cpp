#include "EmulatedHidBus.h"

void EmulatedHidBus::attach(const HidDeviceInfo& info, std::shared_ptr<HidDevice> device)
{
    Node& node = m_nodes[info.identity];
    node.info = info;
    node.device = std::move(device);
    if (m_started && m_handlers.added)
        m_handlers.added(info);
}

void EmulatedHidBus::detach(quint64 identity)
{
    if (m_nodes.erase(identity) && m_started && m_handlers.removed)
        m_handlers.removed(identity);
}

int EmulatedHidBus::opens(quint64 identity) const
{
    const auto it = m_nodes.find(identity);
    return it == m_nodes.end() ? 0 : it->second.opens;
}

HidDeviceInfo EmulatedHidBus::logitechNode(quint64 identity)
{
    HidDeviceInfo info;
    info.identity = identity;
    info.node = QStringLiteral("/dev/hidraw%1").arg(identity & 0xFF);
    info.bus = 0x03;
    info.vendor = 0x046D;
    info.product = 0xC52B;
    info.name = QStringLiteral("Logitech USB Receiver");
    // Usage page 0xFF00: application collections of usage 1 (short reports, 0x10) and
    // usage 2 (long reports, 0x11), as on the HID++ interface of a receiver.
    info.reportDescriptor = QByteArray::fromHex("0600ff0901a1018510750895061500 26ff00 0901 8100 0901 9100 c0"
                                                "0600ff0902a1018511750895131500 26ff00 0902 8100 0902 9100 c0");
    info.parentSubsystem = QStringLiteral("usb");
    info.parentType = QStringLiteral("usb_interface");
    return info;
}

void EmulatedHidBus::start(Handlers handlers)
{
    m_handlers = std::move(handlers);
    m_started = true;
    // Copies, since a handler may attach or detach.
    std::vector<HidDeviceInfo> present;
    for (const auto& [identity, node] : m_nodes)
        present.push_back(node.info);
    for (const HidDeviceInfo& info : present)
        if (m_handlers.added)
            m_handlers.added(info);
}

std::shared_ptr<HidDevice> EmulatedHidBus::open(const HidDeviceInfo& info)
{
    const auto it = m_nodes.find(info.identity);
    if (it == m_nodes.end()) {
        // Gone before it was opened: a device that refuses every send.
        struct Gone final : HidDevice {
            void setReportHandler(ReportHandler) override {}
            bool send(const QByteArray&) override { return false; }
            void close() override {}
        };
        return std::make_shared<Gone>();
    }
    ++it->second.opens;
    return it->second.device;
}
