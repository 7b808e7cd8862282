#pragma once

#include "ByteBlocks.h"
#include "FS.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// What takes up space on the disk: browses a folder tree from a root, lists the
// children of the current folder with their allocated sizes, finds the largest
// files under the root, and moves an item to the Trash. Main thread only.
//
// A folder is listed away from the main thread (a hung mount never freezes the
// window) and shown whole when read. Sizes are measured on one pool of at most six
// threads for every folder visited, the newest folder's children first, and kept
// per path for the rest of the process, so going back up shows them at once. A
// folder left before its sizes arrive still has them measured and cached, but its
// results never reach the list of another folder, and a path already being
// measured is not measured twice. Sizes reach the list in batches, each applied in
// time proportional to its own length, so a folder of a million files costs the
// main thread no more than a folder of ten per arriving size.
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

    // The children of one folder, one compact record each: the name's bytes, the
    // size and whether it can be entered. The full path of a row is made only when
    // it is shown or acted on, so a folder of a million files costs some tens of
    // bytes an entry rather than a string on the heap each. Copies share their
    // records until one of them changes (a copy is a cheap hand-over between
    // threads); a listing is read from several threads only while none changes it.
    class Listing {
    public:
        // The children of `folder`, none yet.
        explicit Listing(const QString& folder = {});
        // Adds a child by the name's bytes as the file system gives them; a size
        // below zero is unmeasured. A name longer than NAME_MAX is not added.
        void append(std::string_view name, bool isDir, std::optional<qint64> size);

        qsizetype size() const { return m_data ? qsizetype(m_data->records.size()) : 0; }
        bool isEmpty() const { return size() == 0; }
        // The folder with a closing "/", which every path of the listing starts with.
        const QString& prefix() const;
        QByteArray nameBytes(qsizetype row) const;
        QString name(qsizetype row) const;
        QString path(qsizetype row) const;
        std::optional<qint64> sizeOf(qsizetype row) const;
        bool isDir(qsizetype row) const { return m_data->records[size_t(row)].isDir; }
        // The row is the item at `path`, or lies inside it.
        bool isOrIsInside(qsizetype row, const QString& path) const;
        void setSize(qsizetype row, qint64 size);
        // Takes out the rows for which `gone(row)` holds; returns how many.
        qsizetype removeRows(const std::function<bool(qsizetype row)>& gone);
        // Size descending (unmeasured after every measured), then name by its bytes.
        void sort();

        Entry at(qsizetype row) const { return {path(row), isDir(row), sizeOf(row)}; }
        Entry operator[](qsizetype row) const { return at(row); }
        Entry first() const { return at(0); }
        Entry last() const { return at(size() - 1); }

        // Iterates rows as entries, each path made as it is reached.
        class const_iterator {
        public:
            Entry operator*() const { return m_listing->at(m_row); }
            const_iterator& operator++()
            {
                ++m_row;
                return *this;
            }
            bool operator!=(const const_iterator& other) const { return m_row != other.m_row; }

        private:
            friend class Listing;
            const_iterator(const Listing* listing, qsizetype row)
                : m_listing(listing)
                , m_row(row)
            {
            }
            const Listing* m_listing;
            qsizetype m_row;
        };
        const_iterator begin() const { return {this, 0}; }
        const_iterator end() const { return {this, size()}; }

    private:
        // The first bytes of a name are kept in its record, zero-padded, which is
        // the whole of most names and what the sort compares them by; the rest of
        // a longer name lies in blocks of bytes shared by every copy.
        static constexpr size_t headBytes = 16;
        struct Record {
            qint64 size; // below zero while unmeasured
            std::array<char, headBytes> head;
            quint32 tailAt;
            quint8 length;
            bool isDir;
        };
        using Tails = ByteBlocks;
        struct Data {
            QString prefix;
            // A deque grows without moving what it holds, so a listing never
            // holds its records twice while it is read.
            std::deque<Record> records;
            std::shared_ptr<Tails> tails;
        };
        static bool before(const Record& a, const Record& b, const Tails& tails);
        const char* tail(const Record& r) const;
        Data& detach();
        std::shared_ptr<Data> m_data;
    };

    // An item the large-file search meets, valid for the call only.
    struct Found {
        std::string_view path;
        bool regular = false;            // a regular file
        std::optional<qint64> allocated; // absent when the item's values cannot be read
    };

    // Measures one item (worker threads).
    using Sizer = std::function<qint64(const QString& path)>;
    // Calls `each` for every item below the root (worker thread); false when a part
    // of the tree could not be read.
    using Walker = std::function<bool(const QString& root, const std::function<void(const Found&)>& each)>;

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
    const Listing& entries() const { return m_entries; }
    const QList<Entry>& bigFiles() const { return m_bigFiles; }
    bool scanningBig() const { return m_scanningBig; }
    const QString& bigProgress() const { return m_bigProgress; }
    // The root the last finished search covered; absent before one finished.
    const std::optional<QString>& bigSearchedRoot() const { return m_bigSearchedRoot; }
    // The last finished search could not read a part of the tree.
    bool bigSearchIncomplete() const { return m_bigSearchIncomplete; }

    QString current() const;
    // The folder is still being listed, or some entry still waits for its size.
    bool loading() const { return m_listing || m_missing > 0 || m_sorting; }
    // The sum of the sizes known so far.
    qint64 total() const { return m_total; }
    // Measurements running now.
    int measuring() const;
    // How many times the list was walked whole (listing, sorting, counting): the
    // cost a folder's arriving sizes must not multiply.
    qint64 listPasses() const { return m_listPasses; }

    // Lists the current folder away from the main thread (cached sizes shown) and
    // measures the rest.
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

signals:
    void pathChanged();
    // The list changed as a whole (a new listing, a removal, the final sort).
    void entriesChanged();
    // Entries within rows first…last received their sizes and kept their places.
    void entriesSized(int first, int last);
    void bigFilesChanged();
    void scanningBigChanged();
    void bigProgressChanged();

private:
    struct Shared;
    // A size measured for one row of one load's listing.
    struct Result {
        qint64 generation;
        int row;
        qint64 size;
        QString path;
    };

    void adopt(qint64 generation, Listing list);
    void applyResults();
    void finishLoad();
    void adoptSorted(qint64 version, Listing sorted);
    void changedWhole();
    void finishSearch(const QString& root, const QList<Entry>& found, bool complete);
    void setBigProgress(const QString& text);

    Walker m_walker;
    QThreadPool m_pool;
    std::shared_ptr<Shared> m_shared;
    QStringList m_path;
    Listing m_entries;
    QList<Entry> m_bigFiles;
    bool m_scanningBig = false;
    QString m_bigProgress;
    std::optional<QString> m_bigSearchedRoot;
    bool m_bigSearchIncomplete = false;

    // The newest load, and whether its listing is still being read.
    qint64 m_generation = 0;
    bool m_listing = false;
    // Entries of the list still without a size, and the sum of the known sizes.
    qint64 m_missing = 0;
    qint64 m_total = 0;
    // The final sort of a long list runs on a worker; a list changed meanwhile
    // (a removal) is sorted again.
    bool m_sorting = false;
    qint64 m_version = 0;
    // Rows of the listing as adopted that were removed since, ascending: a size
    // arrives for the row it had when the listing was adopted.
    std::vector<int> m_removedRows;
    // Items moved to the Trash while a listing was read, taken out when it arrives.
    QStringList m_trashedWhileListing;
    // Results taken but not yet applied (a long batch is applied in parts).
    std::deque<Result> m_pending;
    qint64 m_listPasses = 0;
};
