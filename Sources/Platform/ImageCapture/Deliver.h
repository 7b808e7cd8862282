#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <functional>

// Hands work from a device thread to the main thread, where the camera objects
// live; dropped when the browser that asked for it has gone.
template <typename T>
void deliver(const QPointer<T>& browser, std::function<void()> fn)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [browser, fn = std::move(fn)] {
            if (browser)
                fn();
        },
        Qt::QueuedConnection);
}
