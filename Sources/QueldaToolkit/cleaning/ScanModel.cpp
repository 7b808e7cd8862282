#include "ScanModel.h"

#include "ByteCount.h"
#include "FS.h"
#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"

#include <QHash>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace {

bool sameItem(const CleanItem& a, const CleanItem& b)
{
    return a.url == b.url && a.title == b.title && a.detail == b.detail && a.size == b.size && a.date == b.date
        && a.group == b.group && a.related == b.related && a.preselected == b.preselected && a.blocked == b.blocked
        && a.adminReason == b.adminReason && a.impact == b.impact && a.risk == b.risk;
}

bool sameItems(const QList<CleanItem>& a, const QList<CleanItem>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameItem);
}

// Freeing a list of a million items takes longer than a frame, so what the main
// thread no longer needs is freed on a worker. Small values go where they stand.
template <typename T>
void discard(qsizetype entries, T&& value)
{
    if (entries < 4096)
        return;
    auto* doomed = new std::decay_t<T>(std::forward<T>(value));
    Pools::tasks().start([doomed] { delete doomed; });
}

// What stays after a move to the Trash: the items not removed and their selection.
struct Remainder {
    QList<CleanItem> items;
    QSet<QString> selection;
};

Remainder remainder(const QList<CleanItem>& items, QSet<QString> selection, const QSet<QString>& removed,
                    bool protectGroups, const ScanModel::Retitle& retitle)
{
    Remainder rest;
    rest.items.reserve(items.size());
    // The titled groups that lost a member: their titles' figures no longer hold.
    QSet<QString> shrunk;
    for (const CleanItem& item : items) {
        if (!removed.contains(item.url))
            rest.items.append(item);
        else if (item.group && !item.group->isEmpty())
            shrunk.insert(*item.group);
    }
    for (const QString& path : removed)
        selection.remove(path);

    if (protectGroups) {
        // A group of copies left with one member is no longer a choice between
        // copies; it leaves the list, and its file stays where it is.
        QHash<QString, int> counts;
        for (const CleanItem& item : std::as_const(rest.items))
            ++counts[item.groupTitle()];
        QList<CleanItem> grouped;
        QSet<QString> present;
        for (const CleanItem& item : std::as_const(rest.items)) {
            if (counts.value(item.groupTitle()) >= 2) {
                grouped.append(item);
                present.insert(item.url);
            }
        }
        rest.items = std::move(grouped);
        selection.intersect(present);
    }

    if (retitle && !shrunk.isEmpty()) {
        QHash<QString, QList<CleanItem*>> members;
        for (CleanItem& item : rest.items) {
            if (item.group && shrunk.contains(*item.group))
                members[*item.group].append(&item);
        }
        if (!members.isEmpty())
            retitle(members.values());
    }
    rest.selection = std::move(selection);
    return rest;
}

} // namespace

// A result as the worker prepared it, with what it was compared against.
struct ScanModel::Prepared {
    Listing list;
    Selection selection;
    bool sameList = false;      // equal to the list of listVersion
    bool sameSelection = false; // equal to the selection of selectionVersion
    quint64 listVersion = 0;
    quint64 selectionVersion = 0;
};

ScanModel::ScanModel(bool protectGroups, Scanner scanner, QObject* parent)
    : QObject(parent)
    , m_protectGroups(protectGroups)
    , m_scanner(std::move(scanner))
    , m_clock([] { return std::chrono::steady_clock::now(); })
    , m_finderTrash(FS::finderTrash)
{
}

ScanModel::~ScanModel() = default;

ScanModel::Listing ScanModel::listOf(QList<CleanItem> items)
{
    Listing list;
    list.groups = CleanGroups::build(items);
    list.groupOf.resize(items.size());
    list.placeInGroup.resize(items.size());
    list.groupedMarks.reserve(items.size());
    for (int g = 0; g < list.groups.size(); ++g) {
        const QList<int>& rows = list.groups[g].rows;
        for (int place = 0; place < rows.size(); ++place) {
            const CleanItem& item = items[rows[place]];
            list.groupOf[rows[place]] = g;
            list.placeInGroup[rows[place]] = place;
            list.groupedMarks.append(
                quint8((item.date ? dated : 0) | (item.impact || item.blocked || item.adminReason ? noted : 0)));
        }
    }
    list.rowOfPath.reserve(items.size());
    for (int row = 0; row < items.size(); ++row) {
        const CleanItem& item = items[row];
        list.totalSize += item.size;
        // With two items of one path, the path names the later one.
        auto found = list.rowOfPath.find(item.url);
        if (found == list.rowOfPath.end()) {
            list.rowOfPath.insert(item.url, row);
        } else {
            *found = row;
            list.uniquePaths = false;
        }
    }
    list.items = std::move(items);
    return list;
}

ScanModel::Selection ScanModel::countSelection(QSet<QString> paths, const Listing& list)
{
    Selection selection;
    selection.tallies.resize(list.groups.size());
    if (!paths.isEmpty()) {
        for (int row = 0; row < list.items.size(); ++row) {
            const CleanItem& item = list.items[row];
            if (!paths.contains(item.url))
                continue;
            Selection::Tally& tally = selection.tallies[list.groupOf[row]];
            selection.size += item.size;
            ++tally.selected;
            tally.selectedSelectable += item.blocked ? 0 : 1;
        }
        for (int g = 0; g < list.groups.size(); ++g)
            selection.fullGroups += selection.tallies[g].selected == list.groups[g].rows.size() ? 1 : 0;
    }
    selection.paths = std::move(paths);
    return selection;
}

ScanModel::Prepared ScanModel::prepare(QList<CleanItem> items, QSet<QString> selection, const Prepared& before)
{
    Prepared prepared;
    prepared.listVersion = before.listVersion;
    prepared.selectionVersion = before.selectionVersion;
    prepared.sameList = sameItems(items, before.list.items);
    prepared.sameSelection = selection == before.selection.paths;
    prepared.list = listOf(std::move(items));
    prepared.selection = countSelection(std::move(selection), prepared.list);
    return prepared;
}

ScanModel::Prepared ScanModel::snapshot() const
{
    Prepared now;
    now.list.items = m_list.items;
    now.selection.paths = m_selection.paths;
    now.listVersion = m_listVersion;
    now.selectionVersion = m_selectionVersion;
    return now;
}

void ScanModel::adopt(const Prepared& result)
{
    // The containers are shared with the result, so taking them over copies no item.
    const bool listChanged = !result.sameList || result.listVersion != m_listVersion;
    const bool selectionChanged = !result.sameSelection || result.selectionVersion != m_selectionVersion;
    if (listChanged) {
        Listing old = std::exchange(m_list, result.list);
        ++m_listVersion;
        discard(old.items.size(), std::move(old));
    }
    if (listChanged || selectionChanged) {
        Selection old = std::exchange(m_selection, result.selection);
        settleSelection();
        m_selectionVersion += selectionChanged ? 1 : 0;
        discard(old.paths.size(), std::move(old.paths));
    }
    if (listChanged)
        emit itemsChanged();
    if (selectionChanged)
        emit selectedChanged();
    if (listChanged || selectionChanged)
        emit selectionTotalsChanged();
}

void ScanModel::setItems(const QList<CleanItem>& items)
{
    if (sameItems(items, m_list.items))
        return;
    Listing list = listOf(items);
    // The selected paths stay; their totals follow the new list.
    m_selection = countSelection(m_selection.paths, list);
    settleSelection();
    std::swap(m_list, list);
    ++m_listVersion;
    discard(list.items.size(), std::move(list));
    emit itemsChanged();
    emit selectionTotalsChanged();
}

void ScanModel::setSelected(const QSet<QString>& selected)
{
    if (m_list.items.size() > workerSelectionItems) {
        // The paths are taken at once (the set is shared, not copied); their totals
        // follow from a worker.
        if (selected.isEmpty() && m_selection.paths.isEmpty())
            return;
        QSet<QString> old = std::exchange(m_selection.paths, selected);
        ++m_selectionVersion;
        discard(old.size(), std::move(old));
        emit selectedChanged();
        countOnWorker();
        return;
    }
    if (selected == m_selection.paths)
        return;
    Selection selection = countSelection(selected, m_list);
    std::swap(m_selection, selection);
    settleSelection();
    ++m_selectionVersion;
    discard(selection.paths.size(), std::move(selection.paths));
    emit selectedChanged();
    emit selectionTotalsChanged();
}

void ScanModel::settleSelection()
{
    m_countingSelection = false;
    m_allPending = false;
    ++m_selectionJob;
}

void ScanModel::countOnWorker()
{
    m_countingSelection = true;
    m_allPending = false;
    const quint64 job = ++m_selectionJob;
    QPointer<ScanModel> self(this);
    Pools::tasks().start([self, paths = m_selection.paths, list = m_list, job,
                                          listVersion = m_listVersion, selectionVersion = m_selectionVersion] {
        Selection counted = countSelection(paths, list);
        MainThread::post(self, [counted, listVersion, selectionVersion, job](ScanModel* m) {
            if (job != m->m_selectionJob || listVersion != m->m_listVersion
                || selectionVersion != m->m_selectionVersion)
                return; // a newer job is on its way
            m->m_selection.size = counted.size;
            m->m_selection.tallies = counted.tallies;
            m->m_selection.fullGroups = counted.fullGroups;
            m->m_countingSelection = false;
            emit m->selectionTotalsChanged();
        });
    });
}

bool ScanModel::isGroupFullySelected(int group) const
{
    if (group < 0 || group >= m_list.groups.size())
        return false;
    const int selectable = m_list.groups[group].selectable;
    return selectable > 0 && m_selection.tallies[group].selectedSelectable == selectable;
}

bool ScanModel::flip(int row, bool on)
{
    const CleanItem& item = m_list.items[row];
    if (m_selection.paths.contains(item.url) == on)
        return false;
    if (on)
        m_selection.paths.insert(item.url);
    else
        m_selection.paths.remove(item.url);
    const int g = m_list.groupOf[row];
    const qsizetype members = m_list.groups[g].rows.size();
    Selection::Tally& tally = m_selection.tallies[g];
    const int step = on ? 1 : -1;
    const bool wasFull = tally.selected == members;
    m_selection.size += step * item.size;
    tally.selected += step;
    tally.selectedSelectable += item.blocked ? 0 : step;
    m_selection.fullGroups += (tally.selected == members ? 1 : 0) - (wasFull ? 1 : 0);
    return true;
}

void ScanModel::selectRows(const QList<int>& rows, bool on)
{
    if (!m_list.uniquePaths) {
        // Items that share a path are selected together: count the whole list again.
        QSet<QString> paths = m_selection.paths;
        for (int row : rows) {
            if (on)
                paths.insert(m_list.items[row].url);
            else
                paths.remove(m_list.items[row].url);
        }
        setSelected(paths);
        return;
    }
    bool changed = false;
    for (int row : rows)
        changed = flip(row, on) || changed;
    if (!changed)
        return;
    ++m_selectionVersion;
    emit selectedChanged();
    // Totals being counted for the selection before this change are counted again;
    // a "select all" on its way replaces this change anyway.
    if (m_countingSelection && !m_allPending)
        countOnWorker();
    else
        emit selectionTotalsChanged();
}

void ScanModel::setItemSelected(int row, bool on)
{
    if (row < 0 || row >= m_list.items.size() || (on && m_list.items[row].blocked))
        return;
    selectRows({row}, on);
}

void ScanModel::toggleGroup(int group)
{
    if (group < 0 || group >= m_list.groups.size())
        return;
    const bool full = isGroupFullySelected(group);
    QList<int> rows;
    for (int row : m_list.groups[group].rows) {
        if (!m_list.items[row].blocked)
            rows.append(row);
    }
    selectRows(rows, !full);
}

void ScanModel::setScanning(bool value)
{
    if (value == m_scanning)
        return;
    m_scanning = value;
    emit scanningChanged();
}

void ScanModel::setWorking(bool value)
{
    if (value == m_working)
        return;
    m_working = value;
    emit workingChanged();
}

void ScanModel::setScanned(bool value)
{
    if (value == m_scanned)
        return;
    m_scanned = value;
    emit scannedChanged();
}

void ScanModel::setProgress(const QString& value)
{
    if (value == m_progress)
        return;
    m_progress = value;
    emit progressChanged();
}

void ScanModel::setMessage(const std::optional<QString>& value)
{
    if (value == m_message)
        return;
    m_message = value;
    emit messageChanged();
}

void ScanModel::setFailures(const QStringList& value)
{
    if (value == m_failures)
        return;
    m_failures = value;
    emit failuresChanged();
}

ScanModel::Selection ScanModel::selectionOfAll(const Listing& list, bool protectGroups)
{
    // One pass builds the selection with its totals.
    Selection all;
    all.paths.reserve(list.items.size());
    all.tallies.resize(list.groups.size());
    for (int row = 0; row < list.items.size(); ++row) {
        const CleanItem& item = list.items[row];
        if (item.blocked || (protectGroups && !item.preselected))
            continue;
        all.paths.insert(item.url);
        all.size += item.size;
        Selection::Tally& tally = all.tallies[list.groupOf[row]];
        ++tally.selected;
        ++tally.selectedSelectable;
    }
    for (int g = 0; g < list.groups.size(); ++g)
        all.fullGroups += all.tallies[g].selected == list.groups[g].rows.size() ? 1 : 0;
    return all;
}

void ScanModel::selectAll()
{
    if (m_list.items.size() > workerSelectionItems && m_list.uniquePaths) {
        // Built on a worker from the list as it is and taken over whole, unless the
        // list changed meanwhile; a selection made meanwhile gives way to "all".
        m_countingSelection = true;
        m_allPending = true;
        const quint64 job = ++m_selectionJob;
        QPointer<ScanModel> self(this);
        Pools::tasks().start(
            [self, list = m_list, protect = m_protectGroups, listVersion = m_listVersion, job] {
                Selection all = selectionOfAll(list, protect);
                MainThread::post(self, [all, listVersion, job](ScanModel* m) {
                    // A selection made meanwhile gives way to "all"; a job started
                    // after this one (a new selection set whole) does not.
                    if (job != m->m_selectionJob || listVersion != m->m_listVersion)
                        return;
                    Selection old = std::exchange(m->m_selection, all);
                    ++m->m_selectionVersion;
                    m->m_countingSelection = false;
                    m->m_allPending = false;
                    discard(old.paths.size(), std::move(old.paths));
                    emit m->selectedChanged();
                    emit m->selectionTotalsChanged();
                });
            });
        return;
    }
    // Only items that share a path need the selection counted again.
    Selection all = selectionOfAll(m_list, m_protectGroups);
    if (!m_list.uniquePaths || all.paths == m_selection.paths) {
        setSelected(all.paths);
        return;
    }
    std::swap(m_selection, all);
    settleSelection();
    ++m_selectionVersion;
    discard(all.paths.size(), std::move(all.paths));
    emit selectedChanged();
    emit selectionTotalsChanged();
}

void ScanModel::scan()
{
    if (m_scanning)
        return;
    setScanning(true);
    setProgress(L("正在扫描…"));
    setMessage(std::nullopt);

    const Scanner scanner = m_scanner;
    const Clock clock = m_clock;
    const QPointer<ScanModel> self(this);
    // What the result is compared with, so an unchanged list or selection is not
    // published again.
    Pools::tasks().start([self, scanner, clock, before = snapshot()]() mutable {
        // The throttle is local to this scan and only touched by the scanner's
        // thread, one report at a time.
        std::optional<std::chrono::steady_clock::time_point> last;
        const Reporter report = [&](const QString& text) {
            const auto now = clock();
            if (last && now - *last <= throttleInterval)
                return;
            last = now;
            MainThread::post(self, [text](ScanModel* m) { m->setProgress(text); });
        };
        QList<CleanItem> result = scanner ? scanner(report) : QList<CleanItem>();
        QSet<QString> first;
        for (const CleanItem& item : std::as_const(result)) {
            if (item.preselected && !item.blocked)
                first.insert(item.url);
        }
        Prepared prepared = prepare(std::move(result), std::move(first), before);
        before = Prepared();
        MainThread::post(self, [prepared = std::move(prepared)](ScanModel* m) { m->publishScan(prepared); });
    });
}

void ScanModel::publishScan(const Prepared& result)
{
    adopt(result);
    setScanning(false);
    setScanned(true);
    setProgress(QString());
}

QList<CleanItem> ScanModel::selectedTargets() const
{
    // In list order; found through the selection, so a small selection in a long
    // list costs little.
    QList<int> rows;
    if (m_list.uniquePaths) {
        for (const QString& path : m_selection.paths) {
            if (const int row = rowOfPath(path); row >= 0)
                rows.append(row);
        }
        std::sort(rows.begin(), rows.end());
    } else {
        for (int row = 0; row < m_list.items.size(); ++row) {
            if (m_selection.paths.contains(m_list.items[row].url))
                rows.append(row);
        }
    }
    QList<CleanItem> targets;
    for (int row : std::as_const(rows)) {
        if (!m_list.items[row].blocked)
            targets.append(m_list.items[row]);
    }
    return targets;
}

void ScanModel::trashSelected()
{
    // A second call while one runs would try the same targets again and report
    // every one of them as failed.
    if (m_working)
        return;
    const QList<CleanItem> targets = selectedTargets();
    if (targets.isEmpty())
        return;
    setWorking(true);

    const QPointer<ScanModel> self(this);
    const TrashRun::FinderTrash finder = m_finderTrash;
    const bool protectGroups = m_protectGroups;
    Pools::tasks().start([self, targets, finder, protectGroups, retitle = m_retitle, before = snapshot()]() mutable {
        TrashRun::Outcome outcome = TrashRun::perform(targets, finder);
        // What stays is worked out here as well, from the list and selection the
        // move started with; it is used unless either changed meanwhile.
        Remainder rest = remainder(before.list.items, before.selection.paths, outcome.removed, protectGroups, retitle);
        Prepared prepared = prepare(std::move(rest.items), std::move(rest.selection), before);
        before = Prepared();
        MainThread::post(self, [outcome = std::move(outcome), prepared = std::move(prepared)](ScanModel* m) {
            m->publishTrash(outcome, prepared);
        });
    });
}

void ScanModel::publishTrash(const TrashRun::Outcome& outcome, const Prepared& rest)
{
    if (rest.listVersion == m_listVersion && rest.selectionVersion == m_selectionVersion) {
        adopt(rest);
    } else {
        const Remainder now = remainder(m_list.items, m_selection.paths, outcome.removed, m_protectGroups, m_retitle);
        setItems(now.items);
        setSelected(now.selection);
    }
    setWorking(false);
    setFailures(outcome.failures);
    if (outcome.removed.isEmpty())
        setMessage(std::nullopt);
    else
        setMessage(L("已将 {0} 项（{1}）移到废纸篓，清空废纸篓后才会释放空间", Count(outcome.removed.size()),
                     ByteCount::file(outcome.freed)));
}
