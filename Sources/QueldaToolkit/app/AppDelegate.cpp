#include "AppDelegate.h"

#include "AppLifecycle.h"
#include "AppState.h"
#include "Extractor.h"
#include "FS.h"
#include "FloatingPanel.h"
#include "LaunchLog.h"
#include "Pools.h"
#include "PreferenceDomain.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSslConfiguration>
#include <QThreadPool>

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
}

void AppDelegate::initialise()
{
    Defaults::standard().registerDefaults({{QString::fromLatin1(showMenuBarKey), true}});
    LaunchLog::write(QDateTime::currentDateTimeUtc(), FS::hasFullDiskAccess());
    // Loading the TLS library and its plugin takes a while; done here, on the task
    // pool, the first secure request a page makes does not pay for it on the main
    // thread.
    Pools::tasks().start([] { QSslConfiguration::defaultConfiguration(); });
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_started)
        return;
    m_started = true;
    // Each subsystem's steps run in their phase of the delegate's order; the
    // floating panel's setting is applied in its own phase.
    for (AppLifecycle::Phase phase : AppLifecycle::phases) {
        if (phase == AppLifecycle::Phase::floatingPanel)
            applyFloating();
        AppLifecycle::runStartup(phase);
    }
    connect(&Defaults::standard(), &PreferenceDomain::changed, this, &AppDelegate::applyFloating);
}

void AppDelegate::applyFloating()
{
    FloatingPanel::shared().sync();
}

void AppDelegate::open(const QStringList& paths)
{
    const QStringList selected = archives(paths, archiveExtensions());
    if (selected.isEmpty())
        return;
    Extractor::shared().extract(selected);
    AppState::shared().showMain(Page::archive);
}

void AppDelegate::applicationWillTerminate()
{
    AppLifecycle::runTermination();
}

bool AppDelegate::shouldTerminateAfterLastWindowClosed(const PreferenceDomain& defaults, bool trayAvailable)
{
    return !(trayAvailable && defaults.boolValue(QString::fromLatin1(showMenuBarKey)))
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
    return Extractor::archiveExts();
}
