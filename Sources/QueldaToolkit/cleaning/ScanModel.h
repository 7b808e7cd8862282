#pragma once

#include "CleanGroups.h"
#include "CleanItem.h"
#include "TrashRun.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// The model behind every cleaning page: runs the page's scanner in the background
// with a throttled progress line, publishes the items found with a first selection,
// keeps the user's selection as a set of paths, computes the totals, and moves the
// selection to the Trash. Every property is read and written on the main thread.
//
// A result may hold a million items, so everything derived from it (groups, the
// row of each path, the first selection and every total) is worked out on the
// scanner's thread and adopted whole on the main thread, and the totals follow
// each change of the selection instead of being summed again.
class ScanModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<CleanItem> items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(QSet<QString> selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(bool scanned READ scanned NOTIFY scannedChanged)
    Q_PROPERTY(QString progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(std::optional<QString> message READ message NOTIFY messageChanged)
    Q_PROPERTY(QStringList failures READ failures NOTIFY failuresChanged)
    Q_PROPERTY(bool protectGroups READ protectGroups CONSTANT)
    Q_PROPERTY(qint64 totalSize READ totalSize NOTIFY itemsChanged)
    Q_PROPERTY(qint64 selectedSize READ selectedSize NOTIFY selectionTotalsChanged)
    Q_PROPERTY(int fullySelectedGroups READ fullySelectedGroups NOTIFY selectionTotalsChanged)

public:
    // Receives one progress text; called from the scanner's thread.
    using Reporter = std::function<void(const QString&)>;
    // Runs synchronously on a background thread and returns the complete list.
    using Scanner = std::function<QList<CleanItem>(const Reporter& progress)>;
    // The monotonic time the progress throttle reads; replaceable for tests.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Titles groups again after a move to the Trash, each given as its members left
    // in list order: rewrites their group title (and which of them is kept) so that
    // the title's figures are those of what is left. Called on a worker, once for
    // every group that changed, so a text looked up serves them all.
    using Retitle = std::function<void(const QList<QList<CleanItem*>>& groups)>;

    // Progress texts closer together than this are dropped.
    static constexpr std::chrono::milliseconds throttleInterval{100};
    // A list longer than this has a new selection's totals counted, and "select
    // all" built, on a worker: a million paths take longer than a frame.
    static constexpr qsizetype workerSelectionItems = 20'000;

    explicit ScanModel(bool protectGroups, Scanner scanner = {}, QObject* parent = nullptr);
    ~ScanModel() override;

    const QList<CleanItem>& items() const { return m_list.items; }
    void setItems(const QList<CleanItem>& items);
    const QSet<QString>& selected() const { return m_selection.paths; }
    void setSelected(const QSet<QString>& selected);
    bool scanning() const { return m_scanning; }
    bool working() const { return m_working; }
    bool scanned() const { return m_scanned; }
    QString progress() const { return m_progress; }
    std::optional<QString> message() const { return m_message; }
    QStringList failures() const { return m_failures; }
    // The review list empties the failure lines once the user has seen them.
    void clearFailures() { setFailures({}); }
    bool protectGroups() const { return m_protectGroups; }

    Scanner scanner() const { return m_scanner; }
    void setScanner(Scanner scanner) { m_scanner = std::move(scanner); }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Set by the page whose scanner writes figures into its group titles.
    void setRetitle(Retitle retitle) { m_retitle = std::move(retitle); }
    // The Finder batch of administrator items; FS::finderTrash unless replaced (tests).
    void setFinderTrash(TrashRun::FinderTrash finder) { m_finderTrash = std::move(finder); }

    // The totals of a selection just set are being counted on a worker; until then
    // the totals below are those of the selection before.
    bool countingSelection() const { return m_countingSelection; }
    // Sum of the sizes of all items, and of the selected ones.
    qint64 totalSize() const { return m_list.totalSize; }
    qint64 selectedSize() const { return m_selection.size; }
    // Groups whose every item is selected; 0 without group protection.
    int fullySelectedGroups() const { return m_protectGroups ? m_selection.fullGroups : 0; }

    // The items grouped by their group title (CleanGroups::build) and each item's group.
    const QList<CleanGroup>& groups() const { return m_list.groups; }
    int groupOf(int row) const { return m_list.groupOf[row]; }
    // The item's place among the members of its group.
    int placeInGroup(int row) const { return m_list.placeInGroup[row]; }
    // What a list row's height depends on besides the page: a date column, and notes
    // that wrap (an impact text, a blocking reason or an administrator note). Kept in
    // grouped order (the groups one after another, CleanGroup::start), the order in
    // which a list shows the items, so that a list reads them front to back.
    enum Mark : quint8 { dated = 1, noted = 2 };
    const QList<quint8>& groupedMarks() const { return m_list.groupedMarks; }
    // The row of the item with that path, or -1.
    int rowOfPath(const QString& path) const { return m_list.rowOfPath.value(path, -1); }
    // Whether the group has selectable members and every one of them is selected.
    bool isGroupFullySelected(int group) const;

    // Selects or deselects one item; a blocked item is never selected.
    void setItemSelected(int row, bool on);
    // Presses a group's button: deselects its selectable members when all of them
    // are selected, else selects them all. Blocked members are never touched.
    void toggleGroup(int group);

public slots:
    // Starts a scan unless one is running.
    void scan();
    // Selects every unblocked item (with group protection: every unblocked preselected item).
    void selectAll();
    // Moves the selected, unblocked items (and their related paths) to the Trash.
    // Ignored while a move is already running.
    void trashSelected();

signals:
    void itemsChanged();
    void selectedChanged();
    void scanningChanged();
    void workingChanged();
    void scannedChanged();
    void progressChanged();
    void messageChanged();
    void failuresChanged();
    // The selection or the items changed, so the selection totals may have.
    void selectionTotalsChanged();

private:
    void setScanning(bool value);
    void setWorking(bool value);
    void setScanned(bool value);
    void setProgress(const QString& value);
    void setMessage(const std::optional<QString>& value);
    void setFailures(const QStringList& value);
    // The item list with what the pages read of it.
    struct Listing {
        QList<CleanItem> items;
        QList<CleanGroup> groups;
        QList<int> groupOf;      // item row → group
        QList<int> placeInGroup; // item row → place among the group's members
        QList<quint8> groupedMarks;
        QHash<QString, int> rowOfPath;
        qint64 totalSize = 0;
        bool uniquePaths = true; // no two items share a path
    };
    // The selected paths with their totals; counted per item row.
    struct Selection {
        struct Tally {
            int selected = 0;           // members whose path is selected
            int selectedSelectable = 0; // of those, the ones not blocked
        };
        QSet<QString> paths;
        qint64 size = 0;
        QList<Tally> tallies; // one per group
        int fullGroups = 0;   // groups whose every member is selected
    };
    struct Prepared;

    static Listing listOf(QList<CleanItem> items);
    static Selection countSelection(QSet<QString> paths, const Listing& list);
    // Every unblocked item (with group protection: every unblocked preselected one).
    static Selection selectionOfAll(const Listing& list, bool protectGroups);
    // Flips one item's path without telling anyone; false when it was already so.
    bool flip(int row, bool on);
    // Selects or deselects the items of those rows, telling once.
    void selectRows(const QList<int>& rows, bool on);
    // Works out a new list and selection off the main thread, compared with the
    // state a snapshot took.
    static Prepared prepare(QList<CleanItem> items, QSet<QString> selection, const Prepared& before);
    Prepared snapshot() const;
    // Counts the current selection's totals on a worker and takes them over when
    // neither the list nor the selection changed meanwhile.
    void countOnWorker();
    // The selection's totals were just counted here: what workers still count is dropped.
    void settleSelection();
    // Takes over a prepared list and selection, telling only of what changed.
    void adopt(const Prepared& result);
    QList<CleanItem> selectedTargets() const;
    void publishScan(const Prepared& result);
    void publishTrash(const TrashRun::Outcome& outcome, const Prepared& rest);

    const bool m_protectGroups;
    Scanner m_scanner;
    Clock m_clock;
    Retitle m_retitle;
    TrashRun::FinderTrash m_finderTrash;
    Listing m_list;
    Selection m_selection;
    // Counted up on every change, so a result worked out against an older state
    // is recognised as such.
    quint64 m_listVersion = 0;
    quint64 m_selectionVersion = 0;
    bool m_countingSelection = false;
    // The newest selection job on a worker; the results of older ones are dropped.
    quint64 m_selectionJob = 0;
    bool m_allPending = false; // that job is a "select all"
    bool m_scanning = false;
    bool m_working = false;
    bool m_scanned = false;
    QString m_progress;
    std::optional<QString> m_message;
    QStringList m_failures;
};
