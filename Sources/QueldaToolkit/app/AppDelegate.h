#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

class PreferenceDomain;

// The application's life cycle: the start-up sequence over the steps the
// subsystems registered (AppLifecycle), the defaults observer that re-applies the
// floating panel, the files the system asks the application to open, the
// last-window rule and the work at quit.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr auto showMenuBarKey = "showMenuBar";
    static constexpr auto showFloatingKey = "showFloating";

    explicit AppDelegate(QObject* parent = nullptr);

    // Registers the default showMenuBar = true, writes the launch line and starts
    // loading the TLS library in the background.
    static void initialise();
    // Starts every service once launching has finished, then observes the defaults.
    void applicationDidFinishLaunching();
    // Hands the archives among the files to the extractor and shows the archive page.
    void open(const QStringList& paths);
    void applicationWillTerminate();

    // Quit when the last window closes only when neither the menu-bar item nor the
    // floating panel keeps the application reachable. The menu-bar item keeps it
    // reachable only where the desktop has a tray to show it in.
    static bool shouldTerminateAfterLastWindowClosed(const PreferenceDomain& defaults, bool trayAvailable);
    // The files whose last extension, in lower case, is one of `extensions`, in order.
    static QStringList archives(const QStringList& paths, const QSet<QString>& extensions);
    // The extensions the archive extractor accepts.
    static QSet<QString> archiveExtensions();

    // Shows or hides the floating window as showFloating says; runs at start and on
    // every change of the user defaults.
    void applyFloating();

private:
    bool m_started = false;
};
