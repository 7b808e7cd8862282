#include "DiskAnalyzer.h"

#include "DirWalker.h"
#include "FileInfo.h"
#include "Localization.h"
#include "MainThread.h"
#include "PathBytes.h"
#include "Trash.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// Lists longer than this are sorted on a worker.
constexpr qsizetype sortHere = 20'000;

// A path and another one inside it, or the same, by the plain text prefix the
// cache is kept by.
bool related(const QString& a, const QString& b)
{
    return a.startsWith(b) || b.startsWith(a);
}

void sortBySize(QList<DiskAnalyzer::Entry>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const DiskAnalyzer::Entry& a, const DiskAnalyzer::Entry& b) {
        return a.size.value_or(0) > b.size.value_or(0);
    });
}

// Every item below the root (the root itself may be a link to a folder), links
// below it never followed and pseudo file systems never
// entered; a root on one of those gives nothing.
bool walkTree(const QString& root, const std::function<void(const DiskAnalyzer::Found&)>& each)
{
    struct statfs fs {};
    if (statfs(PathBytes::encode(root).constData(), &fs) == 0
        && DirWalker::isPseudoType(static_cast<unsigned long>(fs.f_type)))
        return true;
    return DirWalker::walk(
               root,
               [&each](const DirWalker::Entry& e) {
                   DiskAnalyzer::Found found{e.path(), e.isFile(), std::nullopt};
                   if (found.regular)
                       if (const struct stat* st = e.stat())
                           found.allocated = qint64(st->st_blocks) * 512;
                   each(found);
                   return DirWalker::Action::Continue;
               },
               1 << 20, DirWalker::RootLink::follow)
        .complete();
}

} // namespace

// The state the main thread shares with the listing and measuring tasks, behind
// one mutex: the size cache, the paths waiting to be measured and those being
// measured, and the sizes measured but not yet applied.
struct DiskAnalyzer::Shared {
    // One path to measure for one row of one load.
    struct Job {
        QString path;
        qint64 generation;
        int row;
    };
    // A path being measured: the trash count when it started, and every row (of any
    // load) waiting for its size.
    struct Running {
        qint64 startedAt = 0;
        std::vector<std::pair<qint64, int>> rows;
    };

    std::mutex mutex;
    Sizer sizer;
    // The sizer is FS::size, whose measure of anything but a folder is the item's
    // own allocated blocks: the listing reads those itself, as it goes.
    bool listingMeasuresFiles = false;
    QThreadPool* pool = nullptr;
    QPointer<DiskAnalyzer> owner;
    bool stopping = false;
    QHash<QString, qint64> cache;
    // The next first: the newest folder's rows go to the front.
    std::deque<Job> queue;
    QHash<QString, Running> running;
    int measurers = 0;
    // Measuring tasks working through a batch rather than looking for one.
    int busy = 0;
    qint64 trashCount = 0;
    QList<std::pair<qint64, QString>> trashed;
    std::vector<Result> results;
    // The newest load; a listing of an older one is dropped.
    qint64 generation = 0;

    // Called with the mutex held.
    bool trashedSince(qint64 count, const QString& path) const
    {
        return std::any_of(trashed.begin(), trashed.end(),
                           [&](const auto& t) { return t.first > count && related(t.second, path); });
    }

    // Hands a size to a row; the main thread hears of it once per batch. Called with
    // the mutex held.
    void deliver(qint64 generation, int row, const QString& path, qint64 size);

    // Starts a measuring task per waiting path while fewer than six run. Called with
    // the mutex held.
    void startMeasurers(const std::shared_ptr<Shared>& self)
    {
        while (!stopping && measurers < maxMeasurements && size_t(measurers - busy) < queue.size()) {
            ++measurers;
            pool->start([self] { self->measure(); });
        }
    }

    // One measuring task: takes waiting paths, a few at a time when many wait, until
    // none is left.
    void measure();
};

void DiskAnalyzer::Shared::deliver(qint64 gen, int row, const QString& path, qint64 size)
{
    const bool first = results.empty();
    results.push_back({gen, row, size, path});
    if (first)
        MainThread::post(owner, [](DiskAnalyzer* d) { d->applyResults(); });
}

void DiskAnalyzer::Shared::measure()
{
    std::vector<QString> batch;
    for (;;) {
        batch.clear();
        {
            std::lock_guard lock(mutex);
            // Many small items (a flat folder of files) are taken in runs, so the
            // lock is not taken twice per file; a few are taken one at a time, so a
            // newer folder's rows overtake the older ones at once.
            const size_t take = std::clamp<size_t>(queue.size() / (4 * maxMeasurements), 1, 256);
            while (batch.size() < take && !queue.empty() && !stopping) {
                Job job = std::move(queue.front());
                queue.pop_front();
                if (const auto known = cache.constFind(job.path); known != cache.constEnd()) {
                    deliver(job.generation, job.row, job.path, *known);
                    continue;
                }
                if (auto it = running.find(job.path); it != running.end()) {
                    it->rows.emplace_back(job.generation, job.row);
                    continue;
                }
                running.insert(job.path, Running{trashCount, {{job.generation, job.row}}});
                batch.push_back(std::move(job.path));
            }
            if (batch.empty()) {
                --measurers;
                return;
            }
            ++busy;
        }
        for (const QString& path : batch) {
            const qint64 size = sizer(path);
            std::lock_guard lock(mutex);
            const Running waiting = running.take(path);
            if (trashedSince(waiting.startedAt, path)) {
                // Something inside it (or it) went to the Trash while it was
                // measured: the figure is stale. Measured again for the newest load.
                for (const auto& [gen, row] : waiting.rows)
                    if (gen == generation)
                        queue.push_front({path, gen, row});
            } else {
                cache.insert(path, size);
                for (const auto& [gen, row] : waiting.rows)
                    deliver(gen, row, path, size);
            }
            if (running.isEmpty())
                trashed.clear();
        }
        std::lock_guard lock(mutex);
        --busy;
    }
}

QString DiskAnalyzer::Entry::name() const
{
    return url.mid(url.lastIndexOf(u'/') + 1);
}

DiskAnalyzer::Listing::Listing(const QString& folder)
    : m_data(std::make_shared<Data>())
{
    m_data->prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    m_data->tails = std::make_shared<Tails>();
}

const QString& DiskAnalyzer::Listing::prefix() const
{
    static const QString none;
    return m_data ? m_data->prefix : none;
}

DiskAnalyzer::Listing::Data& DiskAnalyzer::Listing::detach()
{
    if (!m_data)
        m_data = std::make_shared<Data>(Data{QString(), {}, std::make_shared<Tails>()});
    else if (m_data.use_count() > 1)
        m_data = std::make_shared<Data>(*m_data);
    return *m_data;
}

void DiskAnalyzer::Listing::append(std::string_view name, bool isDir, std::optional<qint64> size)
{
    if (name.empty() || name.size() > NAME_MAX)
        return;
    Data& d = detach();
    Record r{size.value_or(-1), {}, 0, quint8(name.size()), isDir};
    const size_t head = std::min(name.size(), headBytes);
    std::memcpy(r.head.data(), name.data(), head);
    if (name.size() > head) {
        const size_t rest = name.size() - head;
        // Never written while another copy reads it: this copy takes its own.
        if (d.tails.use_count() > 1)
            d.tails = std::make_shared<Tails>(d.tails->copy());
        // 4 GiB of names is far beyond what one folder holds.
        const std::optional<quint32> at = d.tails->add(name.substr(head, rest));
        if (!at)
            return;
        r.tailAt = *at;
    }
    d.records.push_back(r);
}

const char* DiskAnalyzer::Listing::tail(const Record& r) const
{
    return m_data->tails->at(r.tailAt);
}

QByteArray DiskAnalyzer::Listing::nameBytes(qsizetype row) const
{
    const Record& r = m_data->records[size_t(row)];
    QByteArray bytes(r.head.data(), qsizetype(std::min<size_t>(r.length, headBytes)));
    if (r.length > headBytes)
        bytes.append(tail(r), qsizetype(r.length - headBytes));
    return bytes;
}

QString DiskAnalyzer::Listing::name(qsizetype row) const
{
    const Record& r = m_data->records[size_t(row)];
    // Decoded without loss (PathBytes): a name that is not UTF-8 is acted on as its bytes.
    if (r.length <= headBytes)
        return PathBytes::decode(std::string_view(r.head.data(), r.length));
    return PathBytes::decode(nameBytes(row));
}

QString DiskAnalyzer::Listing::path(qsizetype row) const
{
    return m_data->prefix + name(row);
}

std::optional<qint64> DiskAnalyzer::Listing::sizeOf(qsizetype row) const
{
    const qint64 size = m_data->records[size_t(row)].size;
    return size >= 0 ? std::optional<qint64>(size) : std::nullopt;
}

bool DiskAnalyzer::Listing::isOrIsInside(qsizetype row, const QString& path) const
{
    // Every row lies inside a folder the listing's folder lies in; otherwise only
    // the row of that very name can match, which is compared without making its path.
    const QString& prefix = m_data->prefix;
    if (prefix.startsWith(path) && (path.endsWith(u'/') || prefix.at(path.size()) == u'/'))
        return true;
    if (path.size() <= prefix.size() || !path.startsWith(prefix))
        return false;
    const QStringView rest = QStringView(path).mid(prefix.size());
    const Record& r = m_data->records[size_t(row)];
    // A name compares as it is decoded for its path (PathBytes keeps the bytes that
    // are not UTF-8 as lone surrogates); a path without such bytes or U+FFFD can only
    // be a name of valid UTF-8, compared without a copy.
    const QByteArray bytes =
        r.length <= headBytes ? QByteArray::fromRawData(r.head.data(), qsizetype(r.length)) : nameBytes(row);
    if (PathBytes::hasEscapedBytes(rest) || rest.contains(QChar::ReplacementCharacter))
        return PathBytes::decode(bytes) == rest;
    return QAnyStringView::equal(QUtf8StringView(bytes), rest);
}

void DiskAnalyzer::Listing::setSize(qsizetype row, qint64 size)
{
    detach().records[size_t(row)].size = size;
}

qsizetype DiskAnalyzer::Listing::removeRows(const std::function<bool(qsizetype row)>& gone)
{
    if (isEmpty())
        return 0;
    std::vector<bool> out(static_cast<size_t>(size()));
    qsizetype count = 0;
    for (qsizetype row = 0; row < size(); ++row)
        if ((out[size_t(row)] = gone(row)))
            ++count;
    if (count == 0)
        return 0;
    std::deque<Record>& records = detach().records;
    size_t row = 0;
    std::erase_if(records, [&](const Record&) { return out[row++]; });
    return count;
}

bool DiskAnalyzer::Listing::before(const Record& a, const Record& b, const Tails& tails)
{
    if (a.size != b.size)
        return a.size > b.size;
    if (const int head = std::memcmp(a.head.data(), b.head.data(), headBytes))
        return head < 0;
    // The same first bytes: names have no zero byte, so a name that fits its head
    // is the shorter one, and two longer ones differ in their tails.
    if (a.length <= headBytes || b.length <= headBytes)
        return a.length < b.length;
    const size_t common = std::min(a.length, b.length) - headBytes;
    if (const int rest = std::memcmp(tails.at(a.tailAt), tails.at(b.tailAt), common))
        return rest < 0;
    return a.length < b.length;
}

void DiskAnalyzer::Listing::sort()
{
    if (size() < 2)
        return;
    Data& d = detach();
    const Tails& tails = *d.tails;
    // Names are unique within a folder, so the order is total and needs no stable sort.
    std::sort(d.records.begin(), d.records.end(),
              [&tails](const Record& a, const Record& b) { return before(a, b, tails); });
}

DiskAnalyzer::DiskAnalyzer(Sizer sizer, Walker walker, QObject* parent)
    : QObject(parent)
    , m_walker(walker ? std::move(walker) : Walker(&walkTree))
    , m_shared(std::make_shared<Shared>())
    , m_path{FS::home()}
{
    // The measurements, one listing, one large-file search and the sorting and
    // freeing of long lists, which must not wait for the measurements.
    m_pool.setMaxThreadCount(maxMeasurements + 4);
    m_shared->listingMeasuresFiles = !sizer;
    m_shared->sizer = sizer ? std::move(sizer) : Sizer(&FS::size);
    m_shared->pool = &m_pool;
    m_shared->owner = this;
}

DiskAnalyzer::~DiskAnalyzer()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->queue.clear();
    }
    m_pool.clear();
    m_pool.waitForDone();
}

void DiskAnalyzer::setPath(const QStringList& path)
{
    if (path.isEmpty() || path == m_path)
        return;
    m_path = path;
    emit pathChanged();
}

QString DiskAnalyzer::current() const
{
    return m_path.isEmpty() ? FS::home() : m_path.last();
}

int DiskAnalyzer::measuring() const
{
    std::lock_guard lock(m_shared->mutex);
    return int(m_shared->running.size());
}

void DiskAnalyzer::load()
{
    const qint64 generation = ++m_generation;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->generation = generation;
    }
    m_listing = true;
    m_trashedWhileListing.clear();
    m_entries = Listing();
    m_removedRows.clear();
    m_pending.clear();
    m_missing = 0;
    m_total = 0;
    m_sorting = false;
    ++m_version;
    emit entriesChanged();

    // The root the user chose may be a link to a folder, followed this once; a
    // folder entered from a listing is never a link.
    std::shared_ptr<Shared> shared = m_shared;
    m_pool.start([shared, folder = current(), generation] {
        Listing list(folder);
        const bool measureFiles = shared->listingMeasuresFiles;
        // The folder's entries are taken as each read fills a small buffer, never
        // read whole first: a flat folder of a million files would hold its whole
        // listing (some 40 MB, twice while it grows) beside its records.
        if (const int fd = DirWalker::openRoot(PathBytes::encode(folder).constData(), DirWalker::RootLink::follow);
            fd >= 0) {
            std::vector<char> buffer(DirWalker::listBufferSize);
            DirWalker::list(fd, buffer, [&list, measureFiles, fd](const char* name, unsigned char type) {
                const std::string_view bytes(name);
                if (bytes == ".DS_Store")
                    return;
                struct stat st {};
                std::optional<bool> statOk;
                const auto status = [&]() -> const struct stat*
                {
                    if (!statOk)
                        statOk = fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
                    return *statOk ? &st : nullptr;
                };
                if (type == DT_UNKNOWN)
                    if (const struct stat* known = status())
                        type = IFTODT(known->st_mode);
                const bool folderEntry = type == DT_DIR;
                const bool isDir = folderEntry && !FileInfo::hasPackageExtension(PathBytes::decode(bytes));
                // A file (a link counts 0, as FS::size has it) is measured by the
                // one stat its listing costs, as du does; only folders and
                // packages wait for a measurement. A flat folder of a million
                // files is then one pass.
                std::optional<qint64> size;
                if (measureFiles && !folderEntry) {
                    const struct stat* own = status();
                    size = own && !S_ISLNK(own->st_mode) ? qint64(own->st_blocks) * 512 : 0;
                }
                list.append(bytes, isDir, size);
            });
            close(fd);
        }
        {
            std::lock_guard lock(shared->mutex);
            if (generation != shared->generation)
                return;
            if (!shared->cache.isEmpty())
                for (qsizetype row = 0; row < list.size(); ++row) {
                    if (list.sizeOf(row))
                        continue;
                    const auto cached = shared->cache.constFind(list.path(row));
                    if (cached != shared->cache.constEnd())
                        list.setSize(row, *cached);
                }
        }
        list.sort();
        std::vector<std::pair<QString, int>> missing;
        for (qsizetype row = 0; row < list.size(); ++row)
            if (!list.sizeOf(row))
                missing.emplace_back(list.path(row), int(row));
        std::lock_guard lock(shared->mutex);
        // The new folder's missing sizes go first, in list order; what older folders
        // still wait for follows.
        for (auto it = missing.rbegin(); it != missing.rend(); ++it)
            shared->queue.push_front({std::move(it->first), generation, it->second});
        // Handed over under the lock, before a measuring task can take one of its
        // paths: the main thread takes posts in the order they were made, so the
        // list is shown before any of its sizes arrives.
        MainThread::post(shared->owner, [generation, list](DiskAnalyzer* d) { d->adopt(generation, list); });
        list = Listing();
        shared->startMeasurers(shared);
    });
}

void DiskAnalyzer::adopt(qint64 generation, Listing list)
{
    if (generation != m_generation)
        return;
    m_listing = false;
    ++m_listPasses;
    if (!m_trashedWhileListing.isEmpty()) {
        // Rows taken out here are rows the sizes will not find.
        list.removeRows([&](qsizetype row) {
            for (const QString& url : std::as_const(m_trashedWhileListing))
                if (list.isOrIsInside(row, url)) {
                    m_removedRows.push_back(int(row));
                    return true;
                }
            return false;
        });
        m_trashedWhileListing.clear();
    }
    for (qsizetype row = 0; row < list.size(); ++row) {
        if (const std::optional<qint64> size = list.sizeOf(row))
            m_total += *size;
        else
            ++m_missing;
    }
    m_entries = std::move(list);
    ++m_version;
    emit entriesChanged();
}

void DiskAnalyzer::applyResults()
{
    {
        std::lock_guard lock(m_shared->mutex);
        for (Result& r : m_shared->results)
            m_pending.push_back(std::move(r));
        m_shared->results.clear();
    }
    // A long batch is applied in parts, each its own event, so the window keeps
    // painting while a million sizes arrive.
    constexpr size_t part = 50'000;
    int first = INT_MAX, last = -1;
    for (size_t done = 0; done < part && !m_pending.empty(); ++done) {
        const Result r = std::move(m_pending.front());
        m_pending.pop_front();
        if (r.generation != m_generation || m_listing)
            continue;
        const auto removed = std::lower_bound(m_removedRows.begin(), m_removedRows.end(), r.row);
        if (removed != m_removedRows.end() && *removed == r.row)
            continue;
        const int row = r.row - int(removed - m_removedRows.begin());
        if (row >= m_entries.size())
            continue;
        if (m_entries.sizeOf(row) || m_entries.path(row) != r.path)
            continue;
        m_entries.setSize(row, r.size);
        m_total += r.size;
        --m_missing;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (!m_pending.empty())
        QMetaObject::invokeMethod(this, &DiskAnalyzer::applyResults, Qt::QueuedConnection);
    if (last < 0)
        return;
    if (m_missing > 0 || m_entries.size() > sortHere)
        emit entriesSized(first, last);
    if (m_missing == 0)
        finishLoad();
}

void DiskAnalyzer::finishLoad()
{
    // A short list is sorted at once; a long one on a worker, so the main thread
    // only swaps the sorted list in.
    if (m_entries.size() <= sortHere) {
        ++m_listPasses;
        m_entries.sort();
        changedWhole();
        return;
    }
    m_sorting = true;
    QPointer<DiskAnalyzer> self(this);
    m_pool.start([self, version = m_version, list = m_entries]() mutable {
        list.sort();
        MainThread::post(self, [version, list](DiskAnalyzer* d) { d->adoptSorted(version, list); });
    });
}

void DiskAnalyzer::adoptSorted(qint64 version, Listing sorted)
{
    if (!m_sorting)
        return;
    m_sorting = false;
    if (version != m_version) {
        // Something was removed while the list was sorted: sort what is left.
        finishLoad();
        return;
    }
    ++m_listPasses;
    m_entries = std::move(sorted);
    changedWhole();
}

void DiskAnalyzer::changedWhole()
{
    ++m_version;
    m_removedRows.clear();
    emit entriesChanged();
}

void DiskAnalyzer::go(int index)
{
    if (index < 0 || index >= m_path.size())
        return;
    setPath(m_path.mid(0, index + 1));
    load();
}

std::optional<FS::Error> DiskAnalyzer::trash(const QString& url)
{
    if (const int err = Trash::moveToTrash(url))
        return FS::Error::fromErrno(err);
    {
        std::lock_guard lock(m_shared->mutex);
        Shared& s = *m_shared;
        for (auto it = s.cache.begin(); it != s.cache.end();) {
            if (related(url, it.key()))
                it = s.cache.erase(it);
            else
                ++it;
        }
        // Folders above it that wait are measured later, after the move, and so
        // correctly; only what went to the Trash is not measured.
        const QString inside = url + u'/';
        std::erase_if(s.queue, [&](const Shared::Job& j) { return j.path == url || j.path.startsWith(inside); });
        if (!s.running.isEmpty())
            s.trashed.append({++s.trashCount, url});
    }
    if (m_listing)
        m_trashedWhileListing.append(url);

    const QString inside = url + u'/';
    const auto gone = [&](const Entry& e) { return e.url == url || e.url.startsWith(inside); };
    // Each removed row is remembered by its place in the listing as adopted, where
    // the sizes still to come will look for it.
    std::vector<int> removedNow;
    const bool wasMissing = m_missing > 0;
    size_t skipped = 0;
    for (int row = 0, original = 0; row < m_entries.size(); ++row, ++original) {
        while (skipped < m_removedRows.size() && m_removedRows[skipped] == original) {
            ++skipped;
            ++original;
        }
        if (!m_entries.isOrIsInside(row, url))
            continue;
        if (const std::optional<qint64> size = m_entries.sizeOf(row))
            m_total -= *size;
        else
            --m_missing;
        removedNow.push_back(original);
    }
    if (!removedNow.empty()) {
        m_entries.removeRows([&](qsizetype row) { return m_entries.isOrIsInside(row, url); });
        std::vector<int> merged;
        std::merge(m_removedRows.begin(), m_removedRows.end(), removedNow.begin(), removedNow.end(),
                   std::back_inserter(merged));
        m_removedRows = std::move(merged);
        ++m_version;
        if (wasMissing && m_missing == 0 && !m_listing)
            finishLoad();
        else
            emit entriesChanged();
    }
    if (m_bigFiles.removeIf(gone) > 0)
        emit bigFilesChanged();
    return std::nullopt;
}

void DiskAnalyzer::scanBigFiles()
{
    if (m_scanningBig)
        return;
    m_scanningBig = true;
    emit scanningBigChanged();
    if (!m_bigFiles.isEmpty()) {
        m_bigFiles.clear();
        emit bigFilesChanged();
    }
    const QString root = m_path.isEmpty() ? FS::home() : m_path.first();
    QPointer<DiskAnalyzer> self(this);
    m_pool.start([self, walker = m_walker, root] {
        QList<Entry> found;
        qint64 count = 0;
        const bool complete = walker(root, [&](const Found& item) {
            // Progress is handed over without waiting for the main thread.
            if (++count % bigFileProgressStep == 0)
                MainThread::post(
                    self, [count](DiskAnalyzer* d) { d->setBigProgress(L("已检查 {0} 个文件…", Count(count))); });
            if (!item.regular || !item.allocated || *item.allocated < bigFileMinimum)
                return;
            found.append(Entry{PathBytes::decode(item.path), false, item.allocated});
            // Kept short: the first of equal sizes stays ahead, as it was met first.
            if (found.size() > 200) {
                sortBySize(found);
                found.resize(bigFileCount);
            }
        });
        sortBySize(found);
        if (found.size() > bigFileCount)
            found.resize(bigFileCount);
        MainThread::post(self, [root, found, complete](DiskAnalyzer* d) { d->finishSearch(root, found, complete); });
    });
}

void DiskAnalyzer::finishSearch(const QString& root, const QList<Entry>& found, bool complete)
{
    m_bigSearchedRoot = root;
    m_bigSearchIncomplete = !complete;
    m_bigFiles = found;
    emit bigFilesChanged();
    m_scanningBig = false;
    emit scanningBigChanged();
    setBigProgress(QString());
}

void DiskAnalyzer::setBigProgress(const QString& text)
{
    if (m_bigProgress == text)
        return;
    m_bigProgress = text;
    emit bigProgressChanged();
}

// The analyser's meta-object code stays in this file's object, so a program that
// uses the analyser alone (its benchmark) loads no widget library.
#include "moc_DiskAnalyzer.cpp"
