#include "AppState.h"

#include "DiskAnalyzer.h"
#include "JunkScanner.h"
#include "Pools.h"
#include "ScanModel.h"
#include "Scanners.h"
#include "WindowActivation.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QThreadPool>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/qguiapplication_platform.h>

namespace {

QList<CleanItem> noItems(const ScanModel::Reporter&)
{
    return {};
}

} // namespace

AppState& AppState::shared()
{
    static AppState* instance = new AppState();
    return *instance;
}

AppState::AppState(Clock clock, JunkSummary junkSummary, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_junkSummary(junkSummary ? std::move(junkSummary) : JunkSummary(&AppState::safeJunkBytes))
    , m_prefs(new Prefs(this))
    , m_apps(new ScanModel(false, Scanners::forPage(Page::apps, *m_prefs), this))
    , m_junk(new ScanModel(false, Scanners::forPage(Page::junk, *m_prefs), this))
    , m_invalid(new ScanModel(false, noItems, this))
    , m_shots(new ScanModel(false, noItems, this))
    , m_dups(new ScanModel(true, noItems, this))
    , m_dev(new ScanModel(false, noItems, this))
    , m_similar(new ScanModel(true, noItems, this))
    , m_disk(new DiskAnalyzer({}, {}, this))
{
}

AppState::~AppState() = default;

void AppState::setPage(Page page)
{
    if (page == m_page)
        return;
    m_page = page;
    emit pageChanged();
}

void AppState::setSafeJunk(qint64 bytes)
{
    if (m_safeJunk == bytes)
        return;
    m_safeJunk = bytes;
    emit safeJunkChanged();
}

qint64 AppState::safeJunkBytes()
{
    qint64 sum = 0;
    for (const CleanItem& item : JunkScanner::scan([](const QString&) {})) {
        if (item.preselected)
            sum += item.size;
    }
    return sum;
}

void AppState::refreshJunkSummary()
{
    const QDateTime now = m_clock();
    if (m_junkCheckedAt && m_junkCheckedAt->secsTo(now) < junkSummaryInterval)
        return;
    // Stamped before the scan starts, so calls while it runs do nothing.
    m_junkCheckedAt = now;
    auto* watcher = new QFutureWatcher<qint64>(this);
    connect(watcher, &QFutureWatcher<qint64>::finished, this, [this, watcher] {
        setSafeJunk(watcher->result());
        watcher->deleteLater();
    });
    // A utility-priority task: below the user's own scans in the shared pool.
    watcher->setFuture(QtConcurrent::run(&Pools::tasks(), m_junkSummary));
}

void AppState::showMain(std::optional<Page> page)
{
    if (page)
        setPage(*page);
    // Called through a copy: showing the window publishes a new closure in place of
    // the one running, which would otherwise be destroyed while it runs.
    if (const std::function<void()> open = openMainWindow) {
        open();
    } else {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == u"main") {
                front(window);
                break;
            }
        }
    }
    activateApplication();
}

void AppState::front(QWidget* window)
{
    window->show();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
}

void AppState::activateApplication()
{
    // The window to bring forward: the main window when it is on screen, else the
    // active one, else any window on screen. With none there is nothing to activate.
    const QWidgetList windows = QApplication::topLevelWidgets();
    auto onScreen = [](const QWidget* w) {
        return w->isVisible() && !w->isMinimized() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
    };
    const auto main = std::find_if(windows.begin(), windows.end(),
                                   [&](const QWidget* w) { return onScreen(w) && w->objectName() == u"main"; });
    const auto any = std::find_if(windows.begin(), windows.end(), onScreen);
    QWidget* target = main != windows.end() ? *main
        : QApplication::activeWindow()      ? QApplication::activeWindow()
        : any != windows.end()              ? *any
                                            : nullptr;
    if (!target)
        return;
    target->raise();
    target->activateWindow();
    // Qt asks the window manager as an application, with the time of this process's
    // last X event: a request from a second launch or the tray is then often taken
    // for focus stealing. The user asked for the window, so ask as a taskbar does.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        WindowActivation::activate(x11->display(), target->winId());
}
