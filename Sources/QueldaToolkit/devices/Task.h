#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

// A small coroutine type for work that waits on device replies on the main thread.
// A task starts when it is awaited (or spawned) and resumes its awaiter when it ends.
// Resumption happens wherever the awaited event arrives (a reply, a timeout), which
// for the HID++ client is always the main thread's event loop. There are no
// exceptions to carry: the code that runs in tasks reports failure as absent values.
template <typename T = void>
class [[nodiscard]] Task;

namespace TaskDetail {

struct PromiseBase {
    std::coroutine_handle<> continuation;
    bool detached = false;

    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { std::terminate(); }

    struct Final {
        bool await_ready() noexcept { return false; }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> done) noexcept
        {
            PromiseBase& p = done.promise();
            if (p.detached) {
                done.destroy();
                return std::noop_coroutine();
            }
            return p.continuation ? p.continuation : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
};

template <typename T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    void return_value(T v) { value = std::move(v); }
    T take() { return std::move(*value); }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void take() noexcept {}
};

} // namespace TaskDetail

template <typename T>
class [[nodiscard]] Task {
public:
    using promise_type = TaskDetail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    explicit Task(Handle h) noexcept
        : m_handle(h)
    {
    }
    Task(Task&& other) noexcept
        : m_handle(std::exchange(other.m_handle, {}))
    {
    }
    Task& operator=(Task&&) = delete;
    Task(const Task&) = delete;
    ~Task()
    {
        if (m_handle)
            m_handle.destroy();
    }

    auto operator co_await() && noexcept
    {
        struct Awaiter {
            Handle handle;
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
            {
                handle.promise().continuation = awaiting;
                return handle;
            }
            T await_resume() { return handle.promise().take(); }
        };
        return Awaiter{m_handle};
    }

    // Starts the task without waiting for it; it frees itself when it ends. Whatever
    // it uses must stay alive until then, which the tasks here ensure by holding a
    // strong reference to their object.
    friend void spawn(Task task)
    {
        Handle h = std::exchange(task.m_handle, {});
        h.promise().detached = true;
        h.resume();
    }

private:
    Handle m_handle;
};

namespace TaskDetail {

template <typename T>
Task<T> Promise<T>::get_return_object() noexcept
{
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}

inline Task<void> Promise<void>::get_return_object() noexcept
{
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

} // namespace TaskDetail
