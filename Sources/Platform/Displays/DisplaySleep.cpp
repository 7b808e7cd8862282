#include "DisplaySleep.h"

#include <QStringList>
#include <QThread>

#include <xcb/dpms.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace DisplaySleep {

bool now()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> closer(connection, &xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_dpms_id);
    if (!extension || !extension->present)
        return false;
    std::unique_ptr<xcb_dpms_capable_reply_t, decltype(&std::free)> capable(
        xcb_dpms_capable_reply(connection, xcb_dpms_capable(connection), nullptr), &std::free);
    if (!capable || !capable->capable)
        return false;
    // The server takes a level only while DPMS is on; the pause lets the release of
    // the key or button that asked for it pass first, or it would wake the displays.
    xcb_dpms_enable(connection);
    xcb_flush(connection);
    QThread::msleep(100);
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_dpms_force_level_checked(connection, XCB_DPMS_DPMS_MODE_OFF));
    const bool ok = !error;
    std::free(error);
    return ok;
}

int pmset(const QStringList& args)
{
    if (args != QStringList{QStringLiteral("displaysleepnow")})
        return 1;
    return now() ? 0 : 1;
}

} // namespace DisplaySleep
