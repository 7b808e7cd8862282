#pragma once

#include "UsbWatch.h"

// A USB watch that tests drive by hand: plug() stands for a device coming or going.
class FakeUsbWatch : public UsbWatch {
    Q_OBJECT
public:
    using UsbWatch::UsbWatch;
    void plug() { emit changed(); }
};
