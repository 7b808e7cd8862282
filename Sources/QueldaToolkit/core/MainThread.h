#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

// The one way back from a worker to the main thread. The call is queued on the
// application object rather than on the target, so a worker never touches a target
// that may already be destroyed; the guard is read only on the main thread, where
// the target lives, and the work is dropped when the target is gone.
namespace MainThread {

template <typename T, typename Fn>
void post(const QPointer<T>& target, Fn fn)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, fn = std::move(fn)]() {
            if (target)
                fn(target.data());
        },
        Qt::QueuedConnection);
}

// The same for work whose target lives as long as the process (a shared model
// that is never destroyed).
template <typename Fn>
void post(Fn fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

} // namespace MainThread
