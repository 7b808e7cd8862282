#pragma once

#include "FS.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <optional>
#include <string_view>

// What takes up space on the disk: browses a folder tree from a root, lists the
// children of the current folder with their allocated sizes, finds the largest
// files under the root, and moves an item to the Trash. Main thread only.
//
// Sizes are measured on one pool of at most six threads for every folder visited,
// the newest folder's children first, and kept per path for the rest of the
// process, so going back up shows them at once. A folder left before its sizes
// arrive still has them measured and cached, but its results never reach the list
// of another folder, and a path already being measured is not measured twice.
class DiskAnalyzer : public QObject {
    Q_OBJECT
public:
    // One item of a listing or of the largest files. Identified by its path.
    struct Entry {
        QString url;
        bool isDir = false;         // a folder the user can enter: not a package, not a link
        std::optional<qint64> size; // allocated bytes; absent until measured

        QString name() const;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // An item the large-file search meets, valid for the call only.
    struct Found {
        std::string_view path;
        bool regular = false;            // a regular file
        std::optional<qint64> allocated; // absent when the item's values cannot be read
    };

    // Measures one item (worker threads).
    using Sizer = std::function<qint64(const QString& path)>;
    // Calls `each` for every item below the root (worker thread).
    using Walker = std::function<void(const QString& root, const std::function<void(const Found&)>& each)>;

    static constexpr int maxMeasurements = 6;
    static constexpr qint64 bigFileMinimum = 104'857'600;
    static constexpr int bigFileCount = 50;
    static constexpr int bigFileProgressStep = 2000;

    // An analyser that measures with `sizer` (FS::size) and searches with `walker`
    // (the file-system walk, which never enters kernel pseudo file systems).
    explicit DiskAnalyzer(Sizer sizer = {}, Walker walker = {}, QObject* parent = nullptr);
    ~DiskAnalyzer() override;

    // The breadcrumb stack: the root first, the current folder last. Never empty.
    const QStringList& path() const { return m_path; }
    // Replaces the stack (an empty list is ignored); callers then call load().
    void setPath(const QStringList& path);
    const QList<Entry>& entries() const { return m_entries; }
    const QList<Entry>& bigFiles() const { return m_bigFiles; }
    bool scanningBig() const { return m_scanningBig; }
    const QString& bigProgress() const { return m_bigProgress; }

    QString current() const;
    // Some entry still waits for its size.
    bool loading() const;
    // The sum of the sizes known so far.
    qint64 total() const;
    // Measurements running now.
    int measuring() const { return int(m_running.size()); }

    // Lists the current folder at once (cached sizes shown) and measures the rest.
    void load();
    // Keeps the stack up to the index and loads that folder.
    void go(int index);
    // Moves the item to the Trash and takes it out of both lists; the folders above
    // it are measured again when next listed. The error of a failed move, which
    // changes nothing.
    std::optional<FS::Error> trash(const QString& url);
    // Finds the largest files of at least 100 MiB under the root; ignored while a
    // search runs.
    void scanBigFiles();

    // The order of a listing: size descending (unmeasured after every measured),
    // then name.
    static void sortEntries(QList<Entry>& entries);

signals:
    void pathChanged();
    // The list changed as a whole (a new listing, a removal, the final sort).
    void entriesChanged();
    // One entry received its size and kept its place.
    void entryChanged(int index);
    void bigFilesChanged();
    void scanningBigChanged();
    void bigProgressChanged();

private:
    void pump();
    void measured(const QString& path, qint64 size);
    bool trashedSince(qint64 epoch, const QString& path) const;
    void finishSearch(const QList<Entry>& found);
    void setBigProgress(const QString& text);

    Sizer m_sizer;
    Walker m_walker;
    QThreadPool m_pool;
    QStringList m_path;
    QList<Entry> m_entries;
    QList<Entry> m_bigFiles;
    bool m_scanningBig = false;
    QString m_bigProgress;
    QHash<QString, qint64> m_cache;
    // Paths waiting to be measured, the next first, and those being measured with
    // the trash count when they started.
    QStringList m_queue;
    QHash<QString, qint64> m_running;
    qint64 m_trashCount = 0;
    QList<std::pair<qint64, QString>> m_trashed;
};
