#pragma once

#include "Page.h"
#include "Prefs.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

class DiskAnalyzer;
class QWidget;
class ScanModel;

Q_DECLARE_METATYPE(Page)

// The one shared state of the main window: the page shown, how to reopen the
// window, the scan settings, one scan model per cleaning page, the disk analyser,
// and the cached figure of junk that is safe to clean. Lives for the whole process;
// main thread only.
class AppState : public QObject {
    Q_OBJECT
    Q_PROPERTY(Page page READ page WRITE setPage NOTIFY pageChanged)
public:
    // Seconds between two safe-to-clean summaries.
    static constexpr qint64 junkSummaryInterval = 600;

    using Clock = std::function<QDateTime()>;
    // Returns the bytes of junk that is safe to clean; runs on a worker thread.
    using JunkSummary = std::function<qint64()>;

    static AppState& shared();

    // The shared state uses the wall clock and the junk scanner; tests pass their own.
    explicit AppState(Clock clock = {}, JunkSummary junkSummary = {}, QObject* parent = nullptr);
    ~AppState() override;

    Page page() const { return m_page; }
    void setPage(Page page);

    // Set by the main window's content each time it is shown.
    std::function<void()> openMainWindow;
    // Shows the window, restored and on top of the others; what openMainWindow does.
    static void front(QWidget* window);

    Prefs& prefs() { return *m_prefs; }

    ScanModel& apps() { return *m_apps; }
    ScanModel& junk() { return *m_junk; }
    ScanModel& invalid() { return *m_invalid; }
    ScanModel& shots() { return *m_shots; }
    ScanModel& dups() { return *m_dups; }
    ScanModel& dev() { return *m_dev; }
    ScanModel& similar() { return *m_similar; }
    DiskAnalyzer& disk() { return *m_disk; }

    std::optional<qint64> safeJunk() const { return m_safeJunk; }
    std::optional<QDateTime> junkCheckedAt() const { return m_junkCheckedAt; }
    // Starts a background summary unless the last one started less than 600 seconds ago.
    void refreshJunkSummary();

    // Shows the page (when given), reopens or fronts the main window and makes the
    // application the active one. Safe in any state and any number of times.
    void showMain(std::optional<Page> page = std::nullopt);

    // The junk scanner's safe total: the sizes of the preselected candidates.
    static qint64 safeJunkBytes();

signals:
    void pageChanged();
    void safeJunkChanged();

private:
    static void activateApplication();
    void setSafeJunk(qint64 bytes);

    Page m_page = Page::home;
    Clock m_clock;
    JunkSummary m_junkSummary;
    Prefs* m_prefs;
    ScanModel* m_apps;
    ScanModel* m_junk;
    ScanModel* m_invalid;
    ScanModel* m_shots;
    ScanModel* m_dups;
    ScanModel* m_dev;
    ScanModel* m_similar;
    DiskAnalyzer* m_disk;
    std::optional<qint64> m_safeJunk;
    std::optional<QDateTime> m_junkCheckedAt;
};
