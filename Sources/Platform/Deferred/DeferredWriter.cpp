#include "DeferredWriter.h"

#include "Pools.h"

#include <QThreadPool>

#include <mutex>

struct DeferredWriter::State {
    // Held while a write runs, so writes never overlap and flush() waits for the one
    // in progress.
    std::mutex writing;
    std::mutex pendingMutex;
    std::function<void()> pending;
    bool scheduled = false;

    void runPending()
    {
        std::lock_guard write(writing);
        std::function<void()> job;
        {
            std::lock_guard lock(pendingMutex);
            job = std::move(pending);
            pending = nullptr;
            scheduled = false;
        }
        if (job)
            job();
    }
};

DeferredWriter::DeferredWriter(Mode mode)
    : m_state(std::make_shared<State>())
    , m_mode(mode)
{
}

DeferredWriter::~DeferredWriter()
{
    flush();
}

void DeferredWriter::submit(std::function<void()> write)
{
    if (m_mode == Mode::immediate) {
        std::lock_guard lock(m_state->writing);
        write();
        return;
    }
    std::lock_guard lock(m_state->pendingMutex);
    m_state->pending = std::move(write);
    if (m_state->scheduled)
        return;
    m_state->scheduled = true;
    Pools::tasks().start([state = m_state] { state->runPending(); });
}

void DeferredWriter::flush()
{
    m_state->runPending();
}
