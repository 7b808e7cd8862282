#pragma once

#include <QtGlobal>

#include <functional>

// Runs a function once after a delay, on the main thread. The HID++ client takes its
// request timeouts from one of these, so tests can run it on a virtual clock.
class TimerSource {
public:
    virtual ~TimerSource() = default;

    // Calls fn once, `milliseconds` from now. There is no cancelling: a caller whose
    // work may be over by then makes fn check for that.
    virtual void after(int milliseconds, std::function<void()> fn) = 0;

    // Real time, through single-shot timers on the main thread's event loop.
    static TimerSource& system();
};
