#include "ScanModel.h"

#include "ByteCount.h"
#include "FS.h"
#include "Localization.h"
#include "MainThread.h"

#include <QHash>
#include <QPointer>
#include <QThreadPool>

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

} // namespace

ScanModel::ScanModel(bool protectGroups, Scanner scanner, QObject* parent)
    : QObject(parent)
    , m_protectGroups(protectGroups)
    , m_scanner(std::move(scanner))
    , m_clock([] { return std::chrono::steady_clock::now(); })
    , m_finderTrash(FS::finderTrash)
{
}

ScanModel::~ScanModel() = default;

void ScanModel::setItems(const QList<CleanItem>& items)
{
    if (sameItems(items, m_items))
        return;
    m_items = items;
    emit itemsChanged();
    emit selectionTotalsChanged();
}

void ScanModel::setSelected(const QSet<QString>& selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit selectedChanged();
    emit selectionTotalsChanged();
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

qint64 ScanModel::totalSize() const
{
    qint64 total = 0;
    for (const CleanItem& item : m_items)
        total += item.size;
    return total;
}

qint64 ScanModel::selectedSize() const
{
    qint64 total = 0;
    for (const CleanItem& item : m_items) {
        if (m_selected.contains(item.url))
            total += item.size;
    }
    return total;
}

int ScanModel::fullySelectedGroups() const
{
    if (!m_protectGroups)
        return 0;
    QHash<QString, bool> allSelected;
    for (const CleanItem& item : m_items) {
        auto it = allSelected.find(item.groupTitle());
        if (it == allSelected.end())
            it = allSelected.insert(item.groupTitle(), true);
        if (!m_selected.contains(item.url))
            *it = false;
    }
    int count = 0;
    for (bool full : std::as_const(allSelected))
        count += full ? 1 : 0;
    return count;
}

void ScanModel::selectAll()
{
    QSet<QString> paths;
    for (const CleanItem& item : m_items) {
        if (!item.blocked && (!m_protectGroups || item.preselected))
            paths.insert(item.url);
    }
    setSelected(paths);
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
    QThreadPool::globalInstance()->start([self, scanner, clock] {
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
        MainThread::post(self, [result = std::move(result)](ScanModel* m) { m->publishScan(result); });
    });
}

void ScanModel::publishScan(const QList<CleanItem>& result)
{
    QSet<QString> first;
    for (const CleanItem& item : result) {
        if (item.preselected && !item.blocked)
            first.insert(item.url);
    }
    setItems(result);
    setSelected(first);
    setScanning(false);
    setScanned(true);
    setProgress(QString());
}

void ScanModel::trashSelected()
{
    // A second call while one runs would try the same targets again and report
    // every one of them as failed.
    if (m_working)
        return;
    QList<CleanItem> targets;
    for (const CleanItem& item : m_items) {
        if (m_selected.contains(item.url) && !item.blocked)
            targets.append(item);
    }
    if (targets.isEmpty())
        return;
    setWorking(true);

    const QPointer<ScanModel> self(this);
    const TrashRun::FinderTrash finder = m_finderTrash;
    QThreadPool::globalInstance()->start([self, targets, finder] {
        TrashRun::Outcome outcome = TrashRun::perform(targets, finder);
        MainThread::post(self, [outcome = std::move(outcome)](ScanModel* m) { m->publishTrash(outcome); });
    });
}

void ScanModel::publishTrash(const TrashRun::Outcome& outcome)
{
    QList<CleanItem> kept;
    kept.reserve(m_items.size());
    for (const CleanItem& item : std::as_const(m_items)) {
        if (!outcome.removed.contains(item.url))
            kept.append(item);
    }
    QSet<QString> selection = m_selected;
    for (const QString& path : outcome.removed)
        selection.remove(path);

    if (m_protectGroups) {
        // A group of copies left with one member is no longer a choice between
        // copies; it leaves the list, and its file stays where it is.
        QHash<QString, int> counts;
        for (const CleanItem& item : std::as_const(kept))
            ++counts[item.groupTitle()];
        QList<CleanItem> grouped;
        QSet<QString> present;
        for (const CleanItem& item : std::as_const(kept)) {
            if (counts.value(item.groupTitle()) >= 2) {
                grouped.append(item);
                present.insert(item.url);
            }
        }
        kept = grouped;
        selection.intersect(present);
    }

    setItems(kept);
    setSelected(selection);
    setWorking(false);
    setFailures(outcome.failures);
    if (outcome.removed.isEmpty())
        setMessage(std::nullopt);
    else
        setMessage(L("已将 {0} 项（{1}）移到废纸篓，清空废纸篓后才会释放空间", outcome.removed.size(),
                     ByteCount::file(outcome.freed)));
}
