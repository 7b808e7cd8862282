#include "DiskAnalyzer.h"

#include "DirWalker.h"
#include "FileInfo.h"
#include "Localization.h"
#include "MainThread.h"
#include "Trash.h"

#include <algorithm>
#include <sys/statfs.h>

namespace {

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

// Every item below the root, links never followed and pseudo file systems never
// entered; a root on one of those gives nothing.
void walkTree(const QString& root, const std::function<void(const DiskAnalyzer::Found&)>& each)
{
    struct statfs fs {};
    if (statfs(root.toLocal8Bit().constData(), &fs) == 0
        && DirWalker::isPseudoType(static_cast<unsigned long>(fs.f_type)))
        return;
    DirWalker::walk(root, [&each](const DirWalker::Entry& e) {
        DiskAnalyzer::Found found{e.path(), e.isFile(), std::nullopt};
        if (found.regular)
            if (const struct stat* st = e.stat())
                found.allocated = qint64(st->st_blocks) * 512;
        each(found);
        return DirWalker::Action::Continue;
    });
}

} // namespace

QString DiskAnalyzer::Entry::name() const
{
    return url.mid(url.lastIndexOf(u'/') + 1);
}

DiskAnalyzer::DiskAnalyzer(Sizer sizer, Walker walker, QObject* parent)
    : QObject(parent)
    , m_sizer(sizer ? std::move(sizer) : Sizer(&FS::size))
    , m_walker(walker ? std::move(walker) : Walker(&walkTree))
    , m_path{FS::home()}
{
    // The measurements and one large-file search.
    m_pool.setMaxThreadCount(maxMeasurements + 1);
}

DiskAnalyzer::~DiskAnalyzer()
{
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

bool DiskAnalyzer::loading() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.size; });
}

qint64 DiskAnalyzer::total() const
{
    qint64 sum = 0;
    for (const Entry& e : m_entries)
        sum += e.size.value_or(0);
    return sum;
}

void DiskAnalyzer::sortEntries(QList<Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const qint64 ka = a.size.value_or(-1);
        const qint64 kb = b.size.value_or(-1);
        if (ka != kb)
            return ka > kb;
        return QStringView(a.url).mid(a.url.lastIndexOf(u'/') + 1)
            < QStringView(b.url).mid(b.url.lastIndexOf(u'/') + 1);
    });
}

void DiskAnalyzer::load()
{
    // The listing is one getdents pass with a stat only where the entry's type is
    // unknown, quick enough for the main thread; only the sizes are measured away.
    QList<Entry> list;
    DirWalker::walk(
        current(),
        [this, &list](const DirWalker::Entry& e) {
            if (e.name() != ".DS_Store") {
                Entry entry;
                entry.url = e.qpath();
                entry.isDir = e.isDir() && !FileInfo::hasPackageExtension(entry.url);
                const auto cached = m_cache.constFind(entry.url);
                if (cached != m_cache.constEnd())
                    entry.size = *cached;
                list.append(std::move(entry));
            }
            return DirWalker::Action::SkipChildren;
        },
        1);
    sortEntries(list);
    m_entries = std::move(list);
    emit entriesChanged();

    // The new folder's missing sizes go first, in list order; what older folders
    // still wait for follows.
    QStringList missing;
    for (const Entry& e : std::as_const(m_entries)) {
        if (!e.size && !m_running.contains(e.url)) {
            m_queue.removeOne(e.url);
            missing.append(e.url);
        }
    }
    m_queue = missing + m_queue;
    pump();
}

void DiskAnalyzer::pump()
{
    while (m_running.size() < maxMeasurements && !m_queue.isEmpty()) {
        const QString path = m_queue.takeFirst();
        m_running.insert(path, m_trashCount);
        QPointer<DiskAnalyzer> self(this);
        m_pool.start([self, sizer = m_sizer, path] {
            const qint64 size = sizer(path);
            MainThread::post(self, [path, size](DiskAnalyzer* d) { d->measured(path, size); });
        });
    }
}

bool DiskAnalyzer::trashedSince(qint64 count, const QString& path) const
{
    return std::any_of(m_trashed.begin(), m_trashed.end(),
                       [&](const auto& t) { return t.first > count && related(t.second, path); });
}

void DiskAnalyzer::measured(const QString& path, qint64 size)
{
    const qint64 startedAt = m_running.take(path);
    const auto waiting =
        std::find_if(m_entries.begin(), m_entries.end(), [&path](const Entry& e) { return e.url == path && !e.size; });
    if (trashedSince(startedAt, path)) {
        // Something inside it (or it) went to the Trash while it was measured: the
        // figure is stale. Measure again when it is still shown.
        if (waiting != m_entries.end())
            m_queue.prepend(path);
    } else {
        m_cache.insert(path, size);
        if (waiting != m_entries.end()) {
            waiting->size = size;
            if (loading()) {
                emit entryChanged(int(waiting - m_entries.begin()));
            } else {
                sortEntries(m_entries);
                emit entriesChanged();
            }
        }
    }
    if (m_running.isEmpty())
        m_trashed.clear();
    pump();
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
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (related(url, it.key()))
            it = m_cache.erase(it);
        else
            ++it;
    }
    m_queue.removeIf([&url](const QString& p) { return related(url, p); });
    if (!m_running.isEmpty())
        m_trashed.append({++m_trashCount, url});

    const QString inside = url + u'/';
    const auto gone = [&](const Entry& e) { return e.url == url || e.url.startsWith(inside); };
    if (m_entries.removeIf(gone) > 0)
        emit entriesChanged();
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
        walker(root, [&](const Found& item) {
            // Progress is handed over without waiting for the main thread.
            if (++count % bigFileProgressStep == 0)
                MainThread::post(self, [count](DiskAnalyzer* d) { d->setBigProgress(L("已检查 {0} 个文件…", count)); });
            if (!item.regular || !item.allocated || *item.allocated < bigFileMinimum)
                return;
            found.append(
                Entry{QString::fromLocal8Bit(item.path.data(), qsizetype(item.path.size())), false, item.allocated});
            // Kept short: the first of equal sizes stays ahead, as it was met first.
            if (found.size() > 200) {
                sortBySize(found);
                found.resize(bigFileCount);
            }
        });
        sortBySize(found);
        if (found.size() > bigFileCount)
            found.resize(bigFileCount);
        MainThread::post(self, [found](DiskAnalyzer* d) { d->finishSearch(found); });
    });
}

void DiskAnalyzer::finishSearch(const QList<Entry>& found)
{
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
