#pragma once

#include <QString>
#include <QStringList>

// The notifications the system's look settings announce to running applications
// ("AppleInterfaceThemeChangedNotification", …). No application of this desktop
// listens for these names; the values themselves reach readers through the shared
// preference store, which tells its own readers of every change. So a post is
// recorded, in order, and logged. Any thread.
namespace DistributedNotifications {

void post(const QString& name);

// The names posted so far, oldest first (at most the last 256).
QStringList posted();
void clear();

} // namespace DistributedNotifications
