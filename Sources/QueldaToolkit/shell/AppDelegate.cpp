#include "AppDelegate.h"

#include "AppState.h"
#include "FS.h"
#include "LaunchLog.h"
#include "PreferenceDomain.h"

#include <QDateTime>
#include <QFileInfo>

#ifdef QUELDA_HAVE_MONITOR
#include "SystemMonitor.h"
#endif
#ifdef QUELDA_HAVE_DEVICES
#include "BatteryMonitor.h"
#endif
#if __has_include("Updater.h")
#include "Updater.h"
#define QUELDA_HAVE_UPDATER 1
#endif

namespace {

std::vector<std::function<void()>>& startupSteps()
{
    static std::vector<std::function<void()>> steps;
    return steps;
}

std::vector<std::function<void()>>& terminationSteps()
{
    static std::vector<std::function<void()>> steps;
    return steps;
}

} // namespace

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
}

void AppDelegate::initialise()
{
    Defaults::standard().registerDefaults({{QString::fromLatin1(showMenuBarKey), true}});
    LaunchLog::write(QDateTime::currentDateTimeUtc(), FS::hasFullDiskAccess());
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_started)
        return;
    m_started = true;
#ifdef QUELDA_HAVE_MONITOR
    SystemMonitor::shared().start();
#endif
    applyFloating();
#ifdef QUELDA_HAVE_DEVICES
    // The monitor itself does nothing on a machine without an internal battery.
    if (BatteryMonitor::shared().hasBattery())
        BatteryMonitor::shared().start();
#endif
    for (const auto& step : startupSteps())
        step();
#ifdef QUELDA_HAVE_UPDATER
    Updater::shared();
#endif
    connect(&Defaults::standard(), &PreferenceDomain::changed, this, &AppDelegate::applyFloating);
}

void AppDelegate::applyFloating()
{
    // The floating panel arrives with the monitor surfaces; until then there is
    // nothing to show or order out, but the setting is read every time.
    Defaults::standard().boolValue(QString::fromLatin1(showFloatingKey));
    ++m_floatingApplied;
}

void AppDelegate::open(const QStringList& paths)
{
    const QStringList selected = archives(paths, archiveExtensions());
    if (selected.isEmpty())
        return;
    AppState::shared().showMain(Page::archive);
}

void AppDelegate::applicationWillTerminate()
{
    for (const auto& step : terminationSteps())
        step();
}

bool AppDelegate::shouldTerminateAfterLastWindowClosed(const PreferenceDomain& defaults)
{
    return !defaults.boolValue(QString::fromLatin1(showMenuBarKey))
        && !defaults.boolValue(QString::fromLatin1(showFloatingKey));
}

QStringList AppDelegate::archives(const QStringList& paths, const QSet<QString>& extensions)
{
    QStringList selected;
    for (const QString& path : paths) {
        if (extensions.contains(QFileInfo(path).suffix().toLower()))
            selected.append(path);
    }
    return selected;
}

QSet<QString> AppDelegate::archiveExtensions()
{
    return {};
}

void AppDelegate::addStartupStep(std::function<void()> step)
{
    startupSteps().push_back(std::move(step));
}

void AppDelegate::addTerminationStep(std::function<void()> step)
{
    terminationSteps().push_back(std::move(step));
}
