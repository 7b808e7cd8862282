#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>

#include <optional>

// The desktop's permission store (org.freedesktop.impl.portal.PermissionStore,
// xdg-permission-store on the session bus): the grants users gave sandboxed
// applications through the desktop portals. Read are the camera and the
// microphone of the "devices" table and the "screenshot" table, which are what
// the privacy review calls camera, microphone and screen capture. Each question
// to the store is cut off after a second. Any thread.
namespace PermissionStore {

struct Grant {
    QString resource; // "camera", "microphone" or "screenshot"
    QString app;      // the application id ("" for applications outside a sandbox)
    bool allowed = false;
    bool operator==(const Grant&) const = default;
};

// The grants, in the store's order; absent when the store does not answer.
std::optional<QList<Grant>> grants();

// Replaces the bus the store is asked on for the rest of the process (tests ask a
// store on a private bus); without one it is the session bus.
void setBus(std::optional<QDBusConnection> bus);

} // namespace PermissionStore
