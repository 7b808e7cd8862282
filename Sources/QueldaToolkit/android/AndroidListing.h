#pragma once

#include "AndroidFile.h"
#include "ByteBlocks.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The entries of a phone folder, one compact record each: the name's bytes as the
// phone gave them (in shared blocks), the size, the date and the kind. A folder of
// a million entries costs some tens of bytes an entry rather than an AndroidFile
// of strings each, and an entry becomes an AndroidFile only when it is shown or
// acted on. A listing never changes once made: copies share their records, so it
// is handed from the thread that read it to the main thread without a copy.
class AndroidListing {
    struct Data;

public:
    AndroidListing() = default;
    // The entries in the given order (no sort): a listing put together by hand.
    AndroidListing(std::initializer_list<AndroidFile> files);
    static AndroidListing of(const QList<AndroidFile>& files);

    qsizetype size() const { return m_data ? qsizetype(m_data->records.size()) : 0; }
    bool isEmpty() const { return size() == 0; }

    AndroidFile at(qsizetype row) const;
    AndroidFile operator[](qsizetype row) const { return at(row); }
    // The name decoded without loss (PathBytes): a name that is not UTF-8 is acted
    // on as its bytes.
    QString name(qsizetype row) const;
    bool isDir(qsizetype row) const { return record(row).isDir; }
    qint64 sizeOf(qsizetype row) const { return record(row).size; }
    // "2024-05-01 12:30", as the phone printed it.
    QString date(qsizetype row) const;
    // The row of the entry with this name, or -1; without building anything.
    qsizetype rowOf(const QString& name) const;
    QList<AndroidFile> toList() const;
    // Both are the same records, not merely equal ones.
    bool sharesRecordsWith(const AndroidListing& other) const { return m_data == other.m_data; }

    friend bool operator==(const AndroidListing& a, const AndroidListing& b);

    // Iterates rows as entries, each made as it is reached.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = AndroidFile;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = AndroidFile;

        AndroidFile operator*() const { return m_listing->at(m_row); }
        const_iterator& operator++()
        {
            ++m_row;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_row;
            return was;
        }
        bool operator==(const const_iterator& other) const { return m_row == other.m_row; }
        bool operator!=(const const_iterator& other) const { return m_row != other.m_row; }

    private:
        friend class AndroidListing;
        const_iterator(const AndroidListing* listing, qsizetype row)
            : m_listing(listing)
            , m_row(row)
        {
        }
        const AndroidListing* m_listing;
        qsizetype m_row;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // Reads an "ls -lab" answer as it arrives, piece by piece cut anywhere (a row
    // may be split between two pieces), keeping only the records and the line
    // being read. A row is taken only when every column reads as the phone's own
    // ls prints it; `hideDotted` leaves out names beginning with ".".
    class Reader {
    public:
        explicit Reader(bool hideDotted = false);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        void take(QByteArrayView piece);
        // Bytes taken so far.
        qint64 bytes() const { return m_bytes; }
        // The entries read, folders (and links) first, then by name the way a person
        // sorts them (NameOrder: digit runs by their value, case ignored); entries
        // that compare equal keep the phone's order. A last line without its line
        // break counts only when the answer was `complete`: else it was cut off.
        AndroidListing finish(bool complete = true);

    private:
        void row(std::string_view line);

        bool m_hideDotted;
        qint64 m_bytes = 0;
        QByteArray m_line; // the row read so far, without its line break
        std::shared_ptr<Data> m_data;
    };

private:
    struct Record {
        qint64 size;
        quint32 nameAt;
        quint32 day;  // YYYYMMDD, as printed
        quint16 time; // HHMM
        quint16 nameLength;
        bool isDir;
        bool dated; // false: no date known
    };
    const Record& record(qsizetype row) const { return m_data->records[size_t(row)]; }
    std::string_view nameBytes(qsizetype row) const;

    struct Data {
        std::vector<Record> records;
        ByteBlocks names;
        // Rows by their name's hash, open addressing: row + 1, 0 for a free slot.
        std::vector<quint32> index;
    };
    // Adds an entry by its name's bytes; false when the name has no room.
    static bool add(Data& data, std::string_view name, bool isDir, qint64 size,
                    std::optional<std::pair<quint32, quint16>> date);
    // Fills the name index once the rows are in their final order.
    static void makeIndex(Data& data);
    std::shared_ptr<const Data> m_data;
};
