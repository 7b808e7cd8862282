#pragma once

#include <functional>
#include <memory>

class QThreadPool;

// Jobs run on a thread pool one after the other, in the order they were posted: a
// read posted after a write sees what the write did. The queue may go before its
// jobs have run; they still run, in order.
class SerialQueue {
public:
    // Without a pool, the task pool (Pools::tasks).
    explicit SerialQueue(QThreadPool* pool = nullptr);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void post(std::function<void()> job);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
