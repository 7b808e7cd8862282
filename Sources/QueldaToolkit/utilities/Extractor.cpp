/*
 * Runs extraction and compression jobs one after another and can make the application the default
 * opener for archives. extract(), compress() and retry() leave a waiting job in `m_jobs` and call
 * next(), which copies the oldest one to a pool worker. Progress and the outcome are posted back
 * to the main thread, where progress() and apply() find the job by its id, and next() is called
 * again. `m_running` admits one job at a time. The job list belongs to the main thread; the worker
 * sees only copies.
 */
#include "Extractor.h"

#include "DefaultApps.h"
#include "FS.h"
#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"
#include "PreferenceDomain.h"
#include "Trash.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QThreadPool>

namespace {

// The application's own desktop entry, as an install puts it (with its icon,
// names and window class): never written here.
QString appDesktopId()
{
    return QString::fromLatin1(Defaults::bundleIdentifier) + QStringLiteral(".desktop");
}

// The entry that opens archives, a file of its own beside the application's, so
// switching the default opener on and off adds and takes away only what it made.
QString handlerDesktopId()
{
    return QString::fromLatin1(Defaults::bundleIdentifier) + QStringLiteral(".archives.desktop");
}

// A Boolean setting that reads true unless a Boolean false is stored.
bool onUnlessOff(const char* key)
{
    const QString k = QString::fromLatin1(key);
    const PreferenceDomain& d = Defaults::standard();
    // A stored value of another type counts as unset and reads true as well.
    return d.isBool(k) ? d.boolValue(k) : true;
}

} // namespace

QString Extractor::Job::title() const
{
    if (sources.size() == 1)
        return QFileInfo(sources.first()).fileName();
    // Three sources are shown as the first one's file name with the count 3, which includes that
    // first one. value(0) gives an empty name instead of failing when there are no sources.
    return L("{0} 等 {1} 项", QFileInfo(sources.value(0)).fileName(), Count(sources.size()));
}

Extractor& Extractor::shared()
{
    // The application object becomes the parent and deletes the instance, so the first call must
    // come after that object exists.
    static Extractor* instance = new Extractor(QCoreApplication::instance());
    return *instance;
}

Extractor::Extractor(QObject* parent)
    : QObject(parent)
{
    // The default runner, called on a worker. Extraction uses only the first source because
    // extract() makes a job for each archive; compression packs all sources of its job together.
    m_runner = [](const Job& job, bool skipJunk, const Progress& progress) -> Outcome {
        if (job.kind == Kind::compress)
            return runCompress(job.sources, job.password);
        return runExtract(job.sources.first(), job.password, skipJunk, progress);
    };
    m_recycle = [](const QStringList& paths) {
        for (const QString& path : paths)
            Trash::moveToTrash(path);
    };
}

Extractor::~Extractor() = default;

void Extractor::setRunner(Runner runner)
{
    // next() copies the runner when it starts a job, so a new one applies from the next job on.
    m_runner = std::move(runner);
}
void Extractor::setReveal(std::function<void(const QString&)> reveal)
{
    m_reveal = std::move(reveal);
}
void Extractor::setRecycle(std::function<void(const QStringList&)> recycle)
{
    m_recycle = std::move(recycle);
}

const QSet<QString>& Extractor::archiveExts()
{
    static const QSet<QString> exts{
        "zip", "7z",   "rar", "tar",  "gz",  "tgz", "bz2", "tbz", "tbz2", "xz",
        "txz", "lzma", "tlz", "cpio", "xar", "cab", "lha", "lzh", "iso",
    };
    return exts;
}

bool Extractor::isArchive(const QString& path)
{
    // Goes by the last suffix alone, in any case: "a.tar.gz" counts through "gz" and "B.ZIP"
    // through "zip". The file is not opened, and a name without a suffix is no archive.
    return archiveExts().contains(QFileInfo(path).suffix().toLower());
}

const QStringList& Extractor::handledTypes()
{
    static const QStringList types{
        "public.zip-archive",      "com.rarlab.rar-archive",      "org.7-zip.7-zip-archive", "public.tar-archive",
        "org.gnu.gnu-zip-archive", "org.gnu.gnu-zip-tar-archive", "public.bzip2-archive",    "org.tukaani.xz-archive",
    };
    return types;
}

QString Extractor::mediaType(const QString& contentType)
{
    static const QHash<QString, QString> table{
        {"public.zip-archive", "application/zip"},
        {"com.rarlab.rar-archive", "application/vnd.rar"},
        {"org.7-zip.7-zip-archive", "application/x-7z-compressed"},
        {"public.tar-archive", "application/x-tar"},
        {"org.gnu.gnu-zip-archive", "application/gzip"},
        {"org.gnu.gnu-zip-tar-archive", "application/x-compressed-tar"},
        {"public.bzip2-archive", "application/x-bzip2"},
        {"org.tukaani.xz-archive", "application/x-xz"},
    };
    const auto found = table.constFind(contentType);
    // An empty result means the type is unknown here or to the desktop's database; callers leave
    // such types out.
    if (found == table.constEnd())
        return {};
    // Lists name a type by its canonical name; x-bzip2, for one, is only an alias
    // of x-bzip in the desktop's database.
    const QMimeType type = QMimeDatabase().mimeTypeForName(*found);
    return type.isValid() ? type.name() : QString();
}

// Zip stands for all the handled types. Either entry counts, as the user may have chosen the
// application's own one outside this class.
bool Extractor::isDefaultHandler()
{
    const QString zip = mediaType(QStringLiteral("public.zip-archive"));
    if (zip.isEmpty())
        return false;
    const QString opener = DefaultApps::defaultFor(zip);
    return opener == handlerDesktopId() || opener == appDesktopId();
}

void Extractor::setDefaultHandler(bool on, QObject* context, std::function<void(std::optional<QString>)> done)
{
    QStringList types;
    for (const QString& t : handledTypes()) {
        const QString media = mediaType(t);
        if (!media.isEmpty())
            types.append(media);
    }
    const QString exec = QCoreApplication::applicationFilePath();
    QPointer<QObject> guard(context);
    Pools::tasks().start([on, types, exec, guard, done = std::move(done)] {
        // Each step may fail (a full disk, an unwritable list); the caller reads back
        // what holds and says why.
        int error = 0;
        if (on) {
            // The defaults are set only once the entry is installed; otherwise they would name an
            // entry that is not there.
            if (DefaultApps::installEntry(handlerDesktopId(), L("Quelda 工具箱"), exec, types, &error))
                DefaultApps::setDefault(types, handlerDesktopId(), &error);
        } else {
            // The openers chosen before ours apply again. The application's own
            // entry goes too when the user had made it the opener elsewhere.
            if (DefaultApps::removeDefault(types, handlerDesktopId(), &error))
                DefaultApps::removeEntry(handlerDesktopId());
            int appError = 0;
            // The first error is the one reported; this one counts only when the step before had
            // none.
            if (!DefaultApps::removeDefault(types, appDesktopId(), &appError) && !error)
                error = appError;
        }
        std::optional<QString> failure;
        if (error)
            failure = L("没能更改打开方式：{0}", FS::Error::fromErrno(error).description);
        MainThread::post(guard, [done, failure](QObject*) {
            if (done)
                done(failure);
        });
    });
}

bool Extractor::skipJunkOption()
{
    return onUnlessOff(skipJunkKey);
}
bool Extractor::revealOption()
{
    return onUnlessOff(revealKey);
}
bool Extractor::trashOption()
{
    return Defaults::standard().boolValue(QString::fromLatin1(trashKey));
}

// The pointer leads into `m_jobs` and is good only until the list changes, so callers use it at
// once and do not keep it. Null when no job has that id.
Extractor::Job* Extractor::find(const QUuid& id)
{
    for (Job& job : m_jobs) {
        if (job.id == id)
            return &job;
    }
    return nullptr;
}

void Extractor::extract(const QStringList& paths)
{
    bool added = false;
    for (const QString& path : paths) {
        if (!isArchive(path))
            continue;
        Job job;
        job.id = QUuid::createUuid();
        job.kind = Kind::extract;
        job.sources = {path};
        // Newest first: extracting a.zip and b.zip leaves b.zip ahead of a.zip, and next(), which
        // searches from the back, still starts a.zip first.
        m_jobs.prepend(job);
        added = true;
    }
    // One signal covers the whole batch. next() is called in either case and returns by itself
    // when nothing waits.
    if (added)
        emit jobsChanged();
    next();
}

void Extractor::compress(const QStringList& items, const std::optional<QString>& password)
{
    if (items.isEmpty())
        return;
    Job job;
    job.id = QUuid::createUuid();
    job.kind = Kind::compress;
    job.sources = items;
    // An empty password means none, so the archive is not encrypted with an empty one.
    if (password && !password->isEmpty())
        job.password = password;
    m_jobs.prepend(job);
    emit jobsChanged();
    next();
}

void Extractor::retry(const QUuid& id, const std::optional<QString>& password)
{
    Job* job = find(id);
    if (!job)
        return;
    // The job keeps its place in the list, so an old one runs before newer jobs that are still
    // waiting. The password is replaced even by none.
    job->status = Status::waiting;
    job->message.reset();
    job->done = 0;
    job->password = password;
    emit jobsChanged();
    next();
}

void Extractor::clearFinished()
{
    // Failed jobs and those that need a password stay, so they can still be retried.
    if (m_jobs.removeIf([](const Job& j) { return j.status == Status::done; }) > 0)
        emit jobsChanged();
}

void Extractor::remove(const QUuid& id)
{
    // A running job cannot be taken off the list; its worker would go on without a row to show it.
    if (m_jobs.removeIf([&id](const Job& j) { return j.id == id && j.status != Status::running; }) > 0)
        emit jobsChanged();
}

void Extractor::next()
{
    if (m_running)
        return;
    // The list is newest first, so the oldest waiting job is the last one.
    auto waiting =
        std::find_if(m_jobs.rbegin(), m_jobs.rend(), [](const Job& j) { return j.status == Status::waiting; });
    if (waiting == m_jobs.rend())
        return;
    // Set before the signal below, so a slot that adds a job and gets back into next() returns at
    // once instead of starting a second one.
    m_running = true;
    waiting->status = Status::running;
    // A copy, because the worker needs one and because a slot of jobsChanged may alter the list,
    // after which `waiting` must not be used.
    const Job job = *waiting;
    emit jobsChanged();

    // The options as they are now, not as they were when the job was queued.
    const bool skipJunk = skipJunkOption();
    const bool reveal = revealOption();
    const bool trash = trashOption();

    QPointer<Extractor> self(this);
    const Runner runner = m_runner;
    Pools::tasks().start([self, runner, job, skipJunk, reveal, trash] {
        const QUuid id = job.id;
        const Progress progress = [self, id](int done, int total) {
            // The runner calls this on the worker, so the numbers travel to the main thread before
            // they touch the job.
            MainThread::post(self, [id, done, total](Extractor* e) { e->progress(id, done, total); });
        };
        const Outcome outcome = runner(job, skipJunk, progress);
        MainThread::post(self, [job, outcome, reveal, trash](Extractor* e) {
            e->apply(job.id, outcome);
            if (const Placed* placed = std::get_if<Placed>(&outcome)) {
                // Done whether or not the job is still listed.
                if (reveal && e->m_reveal)
                    e->m_reveal(placed->path);
                // Originals are recycled only after an extraction that succeeded, never after a
                // compression or a failure. It runs on the pool because moving files may take
                // long, and the next job does not wait for it.
                if (trash && job.kind == Kind::extract && e->m_recycle) {
                    const auto recycle = e->m_recycle;
                    const QStringList sources = job.sources;
                    Pools::tasks().start([recycle, sources] { recycle(sources); });
                }
            }
            // Cleared only now, after the outcome is stored, and for failures too; otherwise one
            // failed job would stop the queue.
            e->m_running = false;
            e->next();
        });
    });
}

void Extractor::progress(const QUuid& id, int done, int total)
{
    Job* job = find(id);
    if (!job)
        return;
    job->done = done;
    job->total = total;
    emit jobsChanged();
}

void Extractor::apply(const QUuid& id, const Outcome& outcome)
{
    Job* job = find(id);
    if (!job)
        return;
    if (const Placed* placed = std::get_if<Placed>(&outcome)) {
        job->status = Status::done;
        job->output = placed->path;
        job->message = placed->note;
        // The last progress report may fall short of the end, so 37 of 40 becomes 40 of 40.
        job->done = job->total;
    } else {
        const Failure& f = std::get<Failure>(outcome);
        // Kept apart from a plain failure so that the job can be given a password through retry().
        job->status = f.needsPassword ? Status::needsPassword : Status::failed;
        job->message = f.message;
        // What did come out stays where it was placed, and the row can show it.
        if (f.output)
            job->output = f.output;
    }
    emit jobsChanged();
}
