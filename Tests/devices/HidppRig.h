#pragma once

#include "EmulatedHidppDevice.h"
#include "Fixture.h"
#include "HIDPPChannel.h"
#include "LogitechMouse.h"
#include "PreferenceDomain.h"
#include "Task.h"
#include "VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>

// Awaits a task and raises a flag when it has ended.
inline Task<> flagged(Task<> task, bool& done)
{
    co_await std::move(task);
    done = true;
}

// An emulated HID++ device on a virtual clock, a channel over it, and a private
// home for the remembered settings.
struct HidppRig {
    Fixture fx;
    VirtualClock clock;
    std::shared_ptr<EmulatedHidppDevice> device = std::make_shared<EmulatedHidppDevice>(clock);
    std::shared_ptr<HIDPPChannel> channel = std::make_shared<HIDPPChannel>(device, clock);

    HidppRig() { Defaults::standard().setPersistentDomain({}); }
    explicit HidppRig(const EmulatedHidppDevice::Mouse& mouse, quint8 index = 0xFF)
        : HidppRig()
    {
        device->attach(index, mouse);
    }
    ~HidppRig()
    {
        channel->close();
        Defaults::standard().setPersistentDomain({});
    }

    // Runs a task to its end on the virtual clock.
    void run(Task<> task)
    {
        bool done = false;
        spawn(flagged(std::move(task), done));
        for (int step = 0; !done && step < 100000; ++step)
            clock.advance(10);
        ASSERT_TRUE(done);
    }

    std::shared_ptr<LogitechMouse> loaded(quint8 index = 0xFF)
    {
        auto mouse = std::make_shared<LogitechMouse>(channel, index, Defaults::standard());
        run(mouse->load());
        return mouse;
    }

    // The parameter bytes of the requests for one feature and function, without the
    // zero padding past `length` bytes.
    QList<QByteArray> sent(quint16 feature, int function, int length = 1, quint8 index = 0xFF) const
    {
        QList<QByteArray> out;
        for (const auto& r : device->requests(index, feature, function))
            out.append(r.params.left(length));
        return out;
    }
};
