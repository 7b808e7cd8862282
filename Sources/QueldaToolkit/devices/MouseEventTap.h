#pragma once

#include "ButtonAction.h"
#include "EventTap.h"
#include "SmoothScroller.h"

#include <QList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class DeviceSnapshot;
class EventPoster;
class MissionControl;
class QSocketNotifier;

// Carries out what the pointer settings cannot: reversed and scaled wheel
// scrolling, smooth scrolling, and actions for the middle and side buttons. A tap on
// the session's wheel events and the presses and releases of buttons other than left
// and right, on a thread of its own ("MouseEventTap"), running only while an enabled
// profile needs it and the program is trusted with the input.
class MouseEventTap {
public:
    // Scroll wheel, other mouse button down and up.
    static constexpr std::uint64_t eventMask = 0x6400000;

    struct Environment {
        EventTapBackend* backend = nullptr;
        EventPoster* poster = nullptr;
        MissionControl* missionControl = nullptr;
        DeviceSnapshot* snapshot = nullptr;
        std::function<bool()> trusted;
        SmoothScroller::Ticks scrollerTicks = SmoothScroller::Ticks::ownThread;
    };

    static MouseEventTap& shared();
    // Lives on the thread that makes it (the main thread), where the actions run.
    explicit MouseEventTap(Environment environment);
    ~MouseEventTap();
    MouseEventTap(const MouseEventTap&) = delete;
    MouseEventTap& operator=(const MouseEventTap&) = delete;

    // Starts or stops the tap so it runs exactly while needed. Main thread.
    void sync();
    // The mice the tap takes events from, for a backend that takes them one by one.
    // Main thread.
    void setSources(const QList<TapSource>& sources);
    // True while the tap is meant to run.
    bool running() const;
    // Stops the tap and the scroller and waits for their threads, which the shared
    // tap, living as long as the process, would otherwise leave running while the
    // program exits. The program's last step.
    void stop();

    // The tap's callback body, on the tap's thread: true passes the event (rewritten
    // in place when changed), false swallows it. Allocates nothing, does no I/O and
    // posts nothing itself: actions are queued for the main thread, smooth scrolling
    // for the scroller.
    bool handle(std::uint32_t type, TapEvent& event);

    SmoothScroller& smooth() { return m_smooth; }

private:
    struct TapThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    static constexpr int actionCapacity = 32;

    void start();
    void threadBody(const std::shared_ptr<EventTapPort>& port);
    void runActions();
    void perform(ButtonAction action);
    void key(std::int64_t code, std::uint64_t flags);

    Environment m_env;
    SmoothScroller m_smooth;

    mutable std::mutex m_lock;
    std::shared_ptr<EventTapPort> m_tap;
    std::shared_ptr<EventTapPort> m_runLoop;
    // Buttons 0 to 63 whose press was swallowed; only buttons 2, 3 and 4 ever are.
    std::uint64_t m_swallowed = 0;
    ButtonAction m_actions[actionCapacity];
    int m_actionCount = 0;

    int m_wakeFd = -1;
    std::unique_ptr<QSocketNotifier> m_wakeNotifier;
    std::vector<TapThread> m_threads;
    QList<TapSource> m_sources;
};
