#include "MicrophoneWatch.h"

#include "Tools.h"

#include <QByteArray>
#include <QDeadlineTimer>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

double monotonicSeconds()
{
    return double(QDeadlineTimer::current().deadlineNSecs()) / 1e9;
}

// An event line is short; a longer one is no event line and is dropped whole.
constexpr qsizetype maxLine = 256;

} // namespace

// `pactl subscribe` on a thread of its own, which spends its life waiting for the
// tool's next line; it flags a change for the next check to see.
class MicrophoneWatch::Listener {
public:
    Listener()
        : m_stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        m_thread = std::thread([this] { run(); });
    }

    ~Listener()
    {
        if (m_stop >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t put = ::write(m_stop, &one, sizeof one);
        }
        m_thread.join();
        if (m_stop >= 0)
            ::close(m_stop);
    }

    bool running() const { return m_running.load(); }
    bool takeChange() { return m_changed.exchange(false); }

private:
    void run()
    {
        Process::Options options;
        // The event lines are translated in other languages.
        options.extraEnv.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        options.stopFd = m_stop;
        QByteArray line;
        bool overlong = false;
        options.onOut = [&](QByteArrayView piece) {
            while (!piece.isEmpty()) {
                const qsizetype end = piece.indexOf('\n');
                const QByteArrayView part = end < 0 ? piece : piece.first(end);
                if (!overlong && line.size() + part.size() <= maxLine)
                    line.append(part);
                else
                    overlong = true;
                if (end < 0)
                    break;
                if (!overlong && reportsInputChange(line))
                    m_changed.store(true);
                line.resize(0);
                overlong = false;
                piece = piece.sliced(end + 1);
            }
        };
        // Without a descriptor to stop it by, the tool could outlive the watch.
        if (m_stop >= 0)
            Tools::run(QStringLiteral("/usr/bin/pactl"), {QStringLiteral("subscribe")}, options);
        m_running.store(false);
    }

    int m_stop = -1;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_changed{false};
    std::thread m_thread;
};

MicrophoneWatch::MicrophoneWatch(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(monotonicSeconds))
{
}

MicrophoneWatch::~MicrophoneWatch() = default;

void MicrophoneWatch::stop()
{
    QMutexLocker locker(&m_lock);
    m_stopped = true;
    m_listener.reset();
}

bool MicrophoneWatch::listening() const
{
    QMutexLocker locker(&m_lock);
    return m_listener && m_listener->running();
}

bool MicrophoneWatch::reportsInputChange(QByteArrayView line)
{
    // Event 'new' on source-output #12
    static constexpr QByteArrayView head = "Event '";
    static constexpr QByteArrayView on = "' on ";
    if (!line.startsWith(head))
        return false;
    const qsizetype quote = line.indexOf(on, head.size());
    const qsizetype hash = line.lastIndexOf(" #");
    if (quote <= head.size() || hash < quote + on.size())
        return false;
    const QByteArrayView number = line.sliced(hash + 2);
    if (number.isEmpty() || number.size() > 10
        || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const QByteArrayView facility = line.sliced(quote + on.size(), hash - quote - on.size());
    return facility == "source" || facility == "source-output";
}

PrivacyMonitor::Microphone MicrophoneWatch::inUse()
{
    QMutexLocker locker(&m_lock);
    const double now = m_clock();
    if (m_listener && m_listener->running()) {
        const bool changed = m_listener->takeChange();
        if (!changed && m_unconfirmed == 0)
            return m_last;
        if (!changed)
            --m_unconfirmed;
        if (auto server = PrivacyMonitor::soundServerMicrophone()) {
            m_last = *server;
            return m_last;
        }
        // The server went away (the listener ends with it) or gave no listing.
        m_listener.reset();
        m_refusedAt = now;
        return PrivacyMonitor::alsaCapture();
    }
    m_listener.reset();
    if (m_refusedAt && now - *m_refusedAt < retrySeconds && now >= *m_refusedAt)
        return PrivacyMonitor::alsaCapture();
    auto server = PrivacyMonitor::soundServerMicrophone();
    if (!server) {
        m_refusedAt = now;
        return PrivacyMonitor::alsaCapture();
    }
    m_refusedAt.reset();
    m_last = *server;
    if (m_stopped)
        return m_last;
    if (!m_listenerStartedAt || now - *m_listenerStartedAt >= retrySeconds || now < *m_listenerStartedAt) {
        m_listenerStartedAt = now;
        m_listener = std::make_unique<Listener>();
        m_unconfirmed = 1;
    }
    return m_last;
}
