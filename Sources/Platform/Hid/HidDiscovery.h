#pragma once

#include "HidDevice.h"
#include "HidDeviceInfo.h"

#include <functional>
#include <memory>

// Finds HID nodes and tells when they come and go. Every call arrives on the main
// thread.
class HidDiscovery {
public:
    struct Handlers {
        std::function<void(const HidDeviceInfo&)> added;
        std::function<void(quint64 identity)> removed;
    };

    virtual ~HidDiscovery() = default;

    // Reports every node present now, then each one attached or removed later.
    virtual void start(Handlers handlers) = 0;
    // Opens a reported node. Never null: a node that cannot be opened gives a device
    // that refuses every send.
    virtual std::shared_ptr<HidDevice> open(const HidDeviceInfo& info) = 0;
};
