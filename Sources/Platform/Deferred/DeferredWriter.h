#pragma once

#include <functional>
#include <memory>

// Runs the newest of a series of writes on the thread pool, one at a time; a write
// overtaken by a newer one before it started is dropped. For settings that change
// many times a second (a slider being dragged) while only the last value matters on
// disk. flush() runs what is still waiting on the calling thread, after the write
// in progress, so a quitting program loses nothing.
class DeferredWriter {
public:
    enum class Mode { background, immediate };
    explicit DeferredWriter(Mode mode = Mode::background);
    ~DeferredWriter();
    DeferredWriter(const DeferredWriter&) = delete;
    DeferredWriter& operator=(const DeferredWriter&) = delete;

    void submit(std::function<void()> write);
    void flush();

private:
    struct State;
    std::shared_ptr<State> m_state;
    Mode m_mode;
};
