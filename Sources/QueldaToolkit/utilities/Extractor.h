#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <variant>

// The archive feature: a queue of extraction and ZIP jobs that runs one job at a
// time on a worker and applies each result on the main thread, plus the tool runs
// that do the work of one job (static, callable from any thread, no state kept).
//
// The queue is a main-thread object; `shared()` is the one the application uses.
class Extractor : public QObject {
    Q_OBJECT
public:
    enum class Kind { extract, compress };
    enum class Status { waiting, running, needsPassword, done, failed };

    // Why a tool run failed, already in the user's language. needsPassword: the
    // archive asked for a password, or the one given was wrong. output: what did
    // come out of an extraction that failed part of the way.
    struct Failure {
        Failure() = default;
        Failure(QString message, bool needsPassword, std::optional<QString> output = std::nullopt)
            : message(std::move(message))
            , needsPassword(needsPassword)
            , output(std::move(output))
        {
        }
        QString message;
        bool needsPassword = false;
        std::optional<QString> output;
        bool operator==(const Failure&) const = default;
    };

    // What a successful run placed, and what the user should know about it (the
    // entries that were left out).
    struct Placed {
        Placed(QString path = {}, std::optional<QString> note = std::nullopt)
            : path(std::move(path))
            , note(std::move(note))
        {
        }
        QString path;
        std::optional<QString> note;
        bool operator==(const Placed&) const = default;
    };

    struct Job {
        QUuid id;
        Kind kind = Kind::extract;
        QStringList sources; // one archive, or the items of one folder to zip
        Status status = Status::waiting;
        int done = 0;                   // entries extracted so far
        int total = 0;                  // entries in the archive's listing; 0 until known
        std::optional<QString> output;  // the extracted item or the new ZIP, once done
        std::optional<QString> message; // why it failed or needs a password, or what a done job left out
        std::optional<QString> password;

        // The first source's name, or "{0} 等 {1} 项" for several.
        QString title() const;
    };

    // A tool run's result: the output, or why there is none.
    using Outcome = std::variant<Placed, Failure>;
    using Progress = std::function<void(int done, int total)>;

    // The work of one job, done on a worker. The default runs the tools below;
    // tests script their own.
    using Runner = std::function<Outcome(const Job& job, bool skipJunk, const Progress& progress)>;

    static constexpr auto skipJunkKey = "archiveSkipJunk";
    static constexpr auto revealKey = "archiveReveal";
    static constexpr auto trashKey = "archiveTrash";

    static Extractor& shared();
    explicit Extractor(QObject* parent = nullptr);
    ~Extractor() override;

    // All jobs, newest first.
    const QList<Job>& jobs() const { return m_jobs; }
    bool isRunning() const { return m_running; }

    // Queues one extraction per archive (by extension, lower-cased), newest first,
    // ignoring other files, then starts the queue.
    void extract(const QStringList& paths);
    // Queues one ZIP of all the items; an empty list does nothing, and an empty
    // password counts as none.
    void compress(const QStringList& items, const std::optional<QString>& password);
    // Puts the job back to waiting with this password and starts the queue.
    void retry(const QUuid& id, const std::optional<QString>& password);
    // Drops the jobs that are done.
    void clearFinished();
    // Drops the job unless it is running (the page's remove button).
    void remove(const QUuid& id);

    // The after-job options read when a job starts.
    static bool skipJunkOption();
    static bool revealOption();
    static bool trashOption();

    // Extensions accepted for extraction, lower case, without the dot.
    static const QSet<QString>& archiveExts();
    static bool isArchive(const QString& path);
    // The content types whose default opener the page switches.
    static const QStringList& handledTypes();
    // The desktop's media type of one of those content types; empty when unknown.
    static QString mediaType(const QString& contentType);

    // Whether this application opens ZIP archives by default.
    static bool isDefaultHandler();
    // Makes this application the default opener of every handled type (on), or
    // hands them back to the system's own choice (off). The work runs on a worker;
    // `done` follows on the main thread while `context` lives, with the reason when
    // a file could not be written (it then holds what it held before).
    static void setDefaultHandler(bool on, QObject* context, std::function<void(std::optional<QString> failure)> done);

    void setRunner(Runner runner);
    // Shows a finished job's output in the file manager.
    void setReveal(std::function<void(const QString& path)> reveal);
    // Moves an extracted archive to the Trash (runs on a worker).
    void setRecycle(std::function<void(const QStringList& paths)> recycle);

    // ---- Tool runs ----

    struct RunResult {
        int status = -1; // the tool's exit status; -1 when it could not be started
        QByteArray out;  // standard output (empty when it went to outFd)
        QString err;     // all of standard error
    };

    // Runs args[0] (an absolute path) with the rest as arguments, in `cwd` when
    // given, with exactly LANG, LC_ALL, PATH and TZ in its environment and
    // standard input from the null device. `onLine` receives each error-output line as it
    // arrives, on the calling thread. With outFd, standard output goes there.
    //
    // Every run uses the C.UTF-8 locale, so the tools read and write names as the
    // UTF-8 the rest of the program uses.
    static RunResult run(const QStringList& args, const QString& cwd = {},
                         const std::function<void(const QString& line)>& onLine = {}, int outFd = -1);
    // Extracts the archive into a fresh folder beside it (or in Downloads when that
    // folder is not writable) and puts the result in place under a free name. The
    // archive is read in this process, once: device nodes, FIFOs and sockets are
    // never created, nor is macOS clutter with skipJunk, and entries that fail
    // leave the others in place.
    static Outcome runExtract(const QString& archive, const std::optional<QString>& password, bool skipJunk,
                              const Progress& progress);
    // Packs items of one folder into a new ZIP beside them.
    static Outcome runCompress(const QStringList& items, const std::optional<QString>& password);
    // The user's message for a tool's error output.
    static Failure explain(const QString& err, bool triedPassword);
    // A name from an archive as one line of plain text: bounded, with control and
    // direction-changing characters shown as escapes.
    static QString shownName(const QString& name, qsizetype limit = 80);
    // The archive's file name without its archive extension.
    static QString baseName(const QString& archive);
    // The path itself when free, else the first free "name N.ext".
    static QString unique(const QString& path);
    // Where results go: the folder itself when writable, else the user's Downloads.
    static QString outputFolder(const QString& folder);

    // Decides whether results may be written into a folder. The default asks the
    // system; tests running as root inject their own.
    using WritableTest = std::function<bool(const QString& folder)>;
    static void setWritableTest(WritableTest test);

signals:
    void jobsChanged();

private:
    void next();
    void apply(const QUuid& id, const Outcome& outcome);
    void progress(const QUuid& id, int done, int total);
    Job* find(const QUuid& id);

    QList<Job> m_jobs;
    bool m_running = false;
    Runner m_runner;
    std::function<void(const QString&)> m_reveal;
    std::function<void(const QStringList&)> m_recycle;
};
