#include "AppDelegate.h"
#include "AppIcon.h"
#include "AppState.h"
#include "Appearance.h"
#include "BundleInfo.h"
#include "FileDialogs.h"
#include "InstallationCheck.h"
#include "Launchpad.h"
#include "LaunchpadPanel.h"
#include "Localization.h"
#include "MainWindow.h"
#include "MenuBarItem.h"
#include "PathBytes.h"
#include "Pools.h"
#include "PreferenceDomain.h"
#include "SingleInstance.h"
#include "Subsystems.h"
#include "SystemLook.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QSystemTrayIcon>

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    // Asked by whoever installs the program: no application window, only the answer.
    if (argc == 2 && std::strcmp(argv[1], InstallationCheck::argument) == 0) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("QueldaToolkit"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("quelda.com"));
        return InstallationCheck::run();
    }

    // OpenSSL (Qt's TLS, the duplicate scan's hashing) would free its state at exit
    // while pool threads that used it may still be ending, now and then freeing the
    // same memory twice. The first initialisation decides whether it does, so it
    // comes before anything that could use the library.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    Pools::nameGlobalPool();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QueldaToolkit"));
    QApplication::setOrganizationDomain(QStringLiteral("quelda.com"));
    QApplication::setApplicationVersion(
        BundleInfo::string(QStringLiteral("CFBundleShortVersionString")).value_or(QString()));
    QApplication::setDesktopFileName(QStringLiteral("com.quelda.toolkit"));
    Localization::installQtTranslations();
    FileDialogs::followInterfaceLanguage();

    // Files named on the command line are what the system asks the application to
    // open, unless an "Open With" wallpaper action named them after its option. They
    // are taken as their bytes (what Qt left of argv): a file manager hands a GBK or
    // Latin-1 name over as it stands on disk, which QApplication::arguments() would
    // decode the lossy way, naming another file or none.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(PathBytes::decode(argv[i]));
    // The Dock stub's knock: the running application's launcher toggles, and this
    // process has nothing else to do.
    if (arguments == QStringList{QStringLiteral("--toggle-launchpad")})
        return Launchpad::knock() ? 0 : 1;
    // The launcher's dock entry: a running copy's launcher toggles; without one, this
    // process starts with the launcher open.
    if (arguments == QStringList{QStringLiteral("--launchpad")} && Launchpad::knock())
        return 0;
    QStringList files;
    for (const QString& arg : arguments) {
        if (!arg.startsWith(u'-'))
            files.append(QDir::cleanPath(arg.startsWith(u'/') ? arg : QDir::currentPath() + u'/' + arg));
    }
    QStringList wallpaperRequest;
    if (isWallpaperRequest(arguments)) {
        wallpaperRequest = QStringList{arguments.constFirst()} + files;
        files.clear();
    }

    int code = 0;
    {
        SingleInstance instance;
        const QStringList handed = wallpaperRequest.isEmpty() ? files : wallpaperRequest;
        std::optional<qint64> receiver = instance.handOff(handed);
        // An instance that started at the same moment may have taken the socket since.
        if (!receiver && !instance.listen())
            receiver = instance.handOff(handed);
        if (receiver) {
            std::printf("%s\n", L("Quelda 工具箱已在运行（进程 {0}），已交给它处理。", *receiver).toUtf8().constData());
            return 0;
        }
        SystemLook::follow();

        AppDelegate::initialise();
        registerSubsystems(AppState::shared());
        AppDelegate delegate;

        // The application stays alive without windows while the menu-bar item or the
        // floating panel keeps it reachable; the main window's close applies the rule.
        QApplication::setQuitOnLastWindowClosed(false);
        // A start for the launcher shows the launcher first: the main window and the
        // application's icon (its decoding, which every new window's frame would
        // wait for) come once the launcher's window is on screen, and the main
        // window then opens behind it without taking the keyboard it holds.
        const bool launcherFirst = arguments.contains(QStringLiteral("--launchpad"));
        std::unique_ptr<MainWindow> window;
        const auto openMainWindow = [&app, &window](bool activate) {
            if (window)
                return;
            QApplication::setWindowIcon(AppIcon::icon());
            window = std::make_unique<MainWindow>(AppState::shared());
            QObject::connect(window.get(), &MainWindow::closed, &app, [] {
                if (AppDelegate::shouldTerminateAfterLastWindowClosed(Defaults::standard(),
                                                                      QSystemTrayIcon::isSystemTrayAvailable()))
                    QApplication::quit();
            });
            window->resize(1200, 760);
            window->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
            window->show();
            window->setAttribute(Qt::WA_ShowWithoutActivating, false);
        };
        if (launcherFirst) {
            // Asked for before the launcher is up (another start handing over), the
            // main window is built then.
            AppState::shared().openMainWindow = [&openMainWindow] {
                AppState::shared().openMainWindow = nullptr;
                openMainWindow(true);
                if (const std::function<void()> open = AppState::shared().openMainWindow)
                    open();
            };
            LaunchpadPanel::shared().afterFirstPaint([&openMainWindow] { openMainWindow(false); });
        } else {
            openMainWindow(true);
        }

        MenuBarItem menuBarItem;
        delegate.applicationDidFinishLaunching();
        QObject::connect(&instance, &SingleInstance::received, &delegate, [&delegate](const QStringList& paths) {
            if (handleWallpaperRequest(paths))
                return;
            if (paths.isEmpty())
                AppState::shared().showMain();
            else
                delegate.open(paths);
        });
        if (!files.isEmpty())
            delegate.open(files);
        handleWallpaperRequest(wallpaperRequest);

        QObject::connect(&app, &QApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
        code = app.exec();
    }
    // What the windows and models left on the pools ends before the application
    // object does, and no thread of ours is left running while the process exits.
    Pools::drain();
    // Preference changes are written on the pool; whatever still waits is written
    // and synced before the process ends.
    PreferenceDomain::flushAll();
    return code;
}
