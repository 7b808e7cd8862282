// The event tap's callback for wheel and button events, and one step of the smooth
// scroller, with the allocations each makes. The callback runs in the path of every
// wheel notch and button press, so it must stay well under a microsecond and must
// not allocate.
#include "DeviceSnapshot.h"
#include "EmulatedEventTap.h"
#include "EventPoster.h"
#include "MissionControl.h"
#include "MouseEventTap.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations = 0;

// Posts nothing: the scroller's step is timed without a consumer.
class NullPoster final : public EventPoster {
public:
    void post(const TapEvent&) override {}
};

struct Rig {
    DeviceSnapshot snapshot;
    EmulatedEventTapBackend backend;
    NullPoster poster;
    RecordingMissionControl missionControl;
    MouseEventTap tap{
        {&backend, &poster, &missionControl, &snapshot, [] { return true; }, SmoothScroller::Ticks::manual}};

    explicit Rig(const MouseProfile& profile)
    {
        // Three connected mice, the profile of the one in use found by the last activity.
        snapshot.update({{"1133:49291:A", profile}, {"1133:49292:B", profile}, {"1452:617:C", profile}},
                        {"1133:49291:A", "1133:49292:B", "1452:617:C"});
        snapshot.markActive("1133:49292:B");
    }
};

MouseProfile governed()
{
    MouseProfile p;
    p.enabled = true;
    p.reverseScroll = true;
    p.scrollSpeed = 2.5;
    p.middle = ButtonAction::none;
    return p;
}

// Allocations per call of fn, counted over a pass of its own outside the timing, so
// the benchmark library's own bookkeeping is not counted.
template <typename Fn>
void countAllocations(benchmark::State& state, int perCall, Fn fn)
{
    constexpr int calls = 10000;
    const long before = allocations;
    for (int i = 0; i < calls; ++i)
        fn();
    state.counters["allocs/event"] = double(allocations - before) / (double(calls) * perCall);
}

void WheelEvent(benchmark::State& state)
{
    Rig rig(governed());
    const TapEvent wheel = TapEvent::wheel(1, 0);
    auto once = [&] {
        TapEvent e = wheel;
        benchmark::DoNotOptimize(rig.tap.handle(TapEvent::scrollWheel, e));
        benchmark::DoNotOptimize(e);
    };
    for (auto _ : state)
        once();
    countAllocations(state, 1, once);
}
BENCHMARK(WheelEvent);

// A press and its release: button 2 the profile leaves alone, button 3 taken over
// (its action queued for the main thread).
void Button(benchmark::State& state, std::int64_t button)
{
    Rig rig(governed());
    const TapEvent down = TapEvent::button(TapEvent::otherMouseDown, button);
    const TapEvent up = TapEvent::button(TapEvent::otherMouseUp, button);
    auto pair = [&] {
        TapEvent d = down, u = up;
        benchmark::DoNotOptimize(rig.tap.handle(d.type(), d));
        benchmark::DoNotOptimize(rig.tap.handle(u.type(), u));
    };
    for (auto _ : state)
        pair();
    state.SetItemsProcessed(state.iterations() * 2);
    countAllocations(state, 2, pair);
}
BENCHMARK_CAPTURE(Button, passed, 2);
BENCHMARK_CAPTURE(Button, takenOver, 3);

// One 8-millisecond step of a glide (the distance topped up so it never ends).
void ScrollerStep(benchmark::State& state)
{
    NullPoster poster;
    SmoothScroller scroller(poster, SmoothScroller::Ticks::manual);
    auto step = [&] {
        if (!scroller.gliding() || std::abs(scroller.remainingY()) < 100)
            scroller.add(-10, 0, 0);
        scroller.tick();
    };
    for (auto _ : state)
        step();
    countAllocations(state, 1, step);
}
BENCHMARK(ScrollerStep);

} // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
