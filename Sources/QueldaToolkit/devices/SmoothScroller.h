#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class EventPoster;

// The one fixed value written into the source-user-data field of every event the
// program synthesizes (the tap's key combinations and the scroller's pixel
// scrolls), so the tap passes them unchanged when they come through it again.
inline constexpr std::int64_t ownEventMarker = 0x51544B2D54415031; // "QTK-TAP1"

// Turns wheel steps into a short glide of pixel scrolling: every 8 milliseconds it
// posts a pixel scroll of 18 percent of the distance still to go on each axis, so a
// scroll starts fast and eases out. The tap hands in distances from its thread
// (add), which only queues them; the glide's state lives on the scroller's own
// thread "SmoothScroller", whose precise 8-millisecond ticks run only while a glide
// is in progress. Tests tick by hand instead (Ticks::manual).
class SmoothScroller {
public:
    static constexpr double pixelsPerLine = 60;
    static constexpr double share = 0.18;
    static constexpr int tickMilliseconds = 8;

    enum class Ticks { ownThread, manual };
    explicit SmoothScroller(EventPoster& poster, Ticks ticks = Ticks::ownThread);
    ~SmoothScroller();
    SmoothScroller(const SmoothScroller&) = delete;
    SmoothScroller& operator=(const SmoothScroller&) = delete;

    // Wheel distances in lines (already reversed and scaled) and the wheel event's
    // modifier flags. Any thread; returns at once, allocates nothing.
    void add(double dy, double dx, std::uint64_t flags);
    // Ends the scroller's thread; what is added afterwards no longer glides.
    void stop();

    // Manual ticks: takes in what was added, then runs one tick when a glide is on
    // (the first tick of a glide comes at once, as the timer fires when it starts).
    void tick();
    // The glide's state, for the tests; read between manual ticks.
    bool gliding() const { return m_gliding; }
    double remainingY() const { return m_remainingY; }
    double remainingX() const { return m_remainingX; }

private:
    struct Step {
        double dy;
        double dx;
        std::uint64_t flags;
    };
    static constexpr int queueCapacity = 64;

    void run();
    // Takes the queued steps; returns true when one started a glide.
    bool takeQueued(std::unique_lock<std::mutex>& lock);
    void apply(const Step& step);
    void step();

    EventPoster& m_poster;

    std::mutex m_queueMutex;
    std::condition_variable m_wake;
    Step m_queue[queueCapacity];
    int m_queued = 0;
    bool m_stop = false;

    // The glide: touched only by the scroller's thread (or by tick()).
    double m_remainingY = 0;
    double m_remainingX = 0;
    std::uint64_t m_flags = 0;
    bool m_gliding = false;

    std::thread m_thread;
};
