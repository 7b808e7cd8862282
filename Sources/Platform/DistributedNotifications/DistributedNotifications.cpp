#include "DistributedNotifications.h"

#include <QLoggingCategory>
#include <QMutex>

namespace DistributedNotifications {

namespace {
Q_LOGGING_CATEGORY(lc, "quelda.notifications.distributed", QtInfoMsg)
QMutex mutex;
QStringList names;
constexpr qsizetype kept = 256;
} // namespace

void post(const QString& name)
{
    qCInfo(lc) << "posted" << name;
    QMutexLocker lock(&mutex);
    names.append(name);
    if (names.size() > kept)
        names.removeFirst();
}

QStringList posted()
{
    QMutexLocker lock(&mutex);
    return names;
}

void clear()
{
    QMutexLocker lock(&mutex);
    names.clear();
}

} // namespace DistributedNotifications
