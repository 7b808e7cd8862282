#pragma once

#include "HidDiscovery.h"

#include <map>

// HID nodes that tests attach and detach by hand, each with the device that opening
// it gives (usually an emulated HID++ device).
class EmulatedHidBus final : public HidDiscovery {
public:
    // Attaches a node; reported at once when the bus has started.
    void attach(const HidDeviceInfo& info, std::shared_ptr<HidDevice> device);
    // Detaches a node; reported at once when the bus has started.
    void detach(quint64 identity);
    // How many times a node was opened.
    int opens(quint64 identity) const;

    // A node as a Logitech receiver or a directly connected mouse presents it: USB
    // interface parent and a descriptor with the HID++ short and long collections.
    static HidDeviceInfo logitechNode(quint64 identity);

    void start(Handlers handlers) override;
    std::shared_ptr<HidDevice> open(const HidDeviceInfo& info) override;

private:
    struct Node {
        HidDeviceInfo info;
        std::shared_ptr<HidDevice> device;
        int opens = 0;
    };
    std::map<quint64, Node> m_nodes;
    Handlers m_handlers;
    bool m_started = false;
};
