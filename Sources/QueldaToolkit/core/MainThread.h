#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

// Hands work from a pool thread back to a main-thread object. The call is queued
// on the application object rather than on the target, so a worker never touches
// a target that may already be destroyed; the guard is read only on the main
// thread, where the target lives, and the work is dropped when the target is gone.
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

} // namespace MainThread
