#pragma once

#include "TapEvent.h"

#include <mutex>
#include <thread>
#include <vector>

// Where synthesized events go: the session's event stream, as if the user had made
// them. Any thread may post.
class EventPoster {
public:
    virtual ~EventPoster() = default;
    virtual void post(const TapEvent& event) = 0;
    // Called when the tap starts, so a poster that needs a device can make it before
    // the first event: a new input device takes a moment to be picked up.
    virtual void prepare() {}
};

// Keeps every posted event, and the thread that posted it, for the tests.
class RecordingEventPoster final : public EventPoster {
public:
    struct Posted {
        TapEvent event;
        std::thread::id thread;
    };
    void post(const TapEvent& event) override
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back({event, std::this_thread::get_id()});
    }
    std::vector<Posted> posted() const
    {
        std::lock_guard lock(m_mutex);
        return m_posted;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_posted.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Posted> m_posted;
};
