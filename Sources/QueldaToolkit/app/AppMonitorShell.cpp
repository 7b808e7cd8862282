/*
 * Passes the monitor's requests on to the shared AppState, which is held by reference and must
 * outlive this object. Only reopening the window and quitting go straight to QApplication.
 */
#include "AppMonitorShell.h"

#include "AppState.h"

#include <QApplication>
#include <QWidget>

AppMonitorShell::AppMonitorShell(AppState& state, QObject* parent)
    : MonitorShell(parent)
    , m_state(state)
{
    connect(&m_state, &AppState::safeJunkChanged, this, &MonitorShell::safeJunkChanged);
}

std::optional<qint64> AppMonitorShell::safeJunk() const
{
    return m_state.safeJunk();
}

void AppMonitorShell::refreshJunkSummary()
{
    m_state.refreshJunkSummary();
}

ScanModel& AppMonitorShell::junk()
{
    return m_state.junk();
}

void AppMonitorShell::setOpenMainWindow(std::function<void()> open)
{
    m_state.openMainWindow = std::move(open);
}

void AppMonitorShell::showMain(std::optional<Page> page)
{
    // Without a page, the window comes up on the page already selected.
    m_state.showMain(page);
}

// The main window lives as long as the application: closing it only hides it, so
// showing it again is all reopening takes.
void AppMonitorShell::openWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == u"main") {
            window->show();
            // Clears the minimised bit alone, so a maximised window comes back maximised. Without
            // a window named "main" the loop ends and nothing happens.
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->raise();
            window->activateWindow();
            return;
        }
    }
}

void AppMonitorShell::quit()
{
    QApplication::quit();
}
