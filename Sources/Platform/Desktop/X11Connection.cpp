#include "X11Connection.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <X11/Xlib.h>

namespace X11Connection {

namespace {

int errors = 0;

int countError(Display*, XErrorEvent*)
{
    ++errors;
    return 0;
}

} // namespace

Display* display()
{
    static Display* connection = nullptr;
    static QElapsedTimer lastFailure;
    if (connection)
        return connection;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    if (lastFailure.isValid() && lastFailure.elapsed() < 60000)
        return nullptr;
    connection = XOpenDisplay(nullptr);
    if (!connection)
        lastFailure.start();
    return connection;
}

ErrorTrap::ErrorTrap(Display* display)
    : m_display(display)
{
    errors = 0;
    m_previous = reinterpret_cast<int (*)(Display*, void*)>(XSetErrorHandler(countError));
}

bool ErrorTrap::failed()
{
    XSync(m_display, False);
    return errors > 0;
}

ErrorTrap::~ErrorTrap()
{
    XSync(m_display, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_previous));
}

} // namespace X11Connection
