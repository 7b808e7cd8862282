#include "AppState.h"

#include "JunkScanner.h"
#include "ScanModel.h"
#include "Scanners.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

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
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), m_junkSummary));
}

void AppState::showMain(std::optional<Page> page)
{
    if (page)
        setPage(*page);
    if (openMainWindow) {
        // Called through a copy: showing the window installs the action anew (the
        // window's show event sets it), which would free the running one.
        const std::function<void()> open = openMainWindow;
        open();
    } else {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == u"main") {
                window->show();
                window->raise();
                window->activateWindow();
                break;
            }
        }
    }
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (QWidget* active = app->activeWindow())
            active->raise();
    }
}
