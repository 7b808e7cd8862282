#pragma once

#include "CleanItem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>

#include <functional>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace PageTestSupport {

// Runs the event loop until the condition holds or five seconds have passed.
inline bool waitFor(const std::function<bool()>& condition, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

inline CleanItem item(const QString& path, qint64 size, std::optional<QString> group = std::nullopt,
                      bool preselected = true)
{
    CleanItem i;
    i.url = path;
    i.title = path.section(u'/', -1);
    i.size = size;
    i.group = std::move(group);
    i.preselected = preselected;
    return i;
}

// The widget of that name and type, visible or not; fails the test when absent.
template <typename W>
W* child(const QWidget* parent, const char* name)
{
    return parent->findChild<W*>(QString::fromLatin1(name));
}

} // namespace PageTestSupport
