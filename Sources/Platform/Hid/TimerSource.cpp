#include "TimerSource.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

class SystemTimerSource final : public TimerSource {
public:
    void after(int milliseconds, std::function<void()> fn) override
    {
        // The application object is the context, so the call runs on the main thread
        // whichever thread scheduled it.
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, QCoreApplication::instance(), std::move(fn));
    }
};

} // namespace

TimerSource& TimerSource::system()
{
    static SystemTimerSource source;
    return source;
}
