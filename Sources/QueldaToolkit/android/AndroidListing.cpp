/*
 * Turns the text of a phone's folder listing into compact records and answers questions about them
 * by row or by name. Reader::take cuts the incoming bytes into lines, Reader::row checks and
 * parses a line into the Data being built, and Reader::finish sorts the records, indexes them and
 * hands them over as a listing. A listing made by hand goes through of() instead, which shares add
 * and makeIndex with the Reader but keeps the given order. The index stores row numbers, so it has
 * to be made after the order is final.
 */
#include "AndroidListing.h"

#include "AdbText.h"
#include "NameOrder.h"
#include "PathBytes.h"

#include <QHashFunctions>

#include <algorithm>
#include <charconv>
#include <numeric>
#include <string>

namespace {

// A plain range test: std::isdigit would be undefined for the negative char values that bytes
// above 0x7f can have.
bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The two time columns exactly as the phone's own ls prints them: "2024-01-05" and
// "10:20". Older ls programs print other columns (no link count, "Jan  5"), and a
// row read with its columns shifted would name another file.
bool isLsDate(std::string_view s)
{
    // The length is tested first, so the fixed positions read here and below exist. Only the shape
    // is checked, not whether the month or day is a real one.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!isAsciiDigit(s[i]))
            return false;
    }
    return true;
}

bool isLsTime(std::string_view s)
{
    return s.size() == 5 && isAsciiDigit(s[0]) && isAsciiDigit(s[1]) && s[2] == ':' && isAsciiDigit(s[3])
        && isAsciiDigit(s[4]);
}

// Joins the digits and skips whatever separates them: "2024-01-05" gives 20240105 and "10:20"
// gives 1020. Overflow is not checked; the callers pass columns already checked as a date or a
// time, at most eight digits, which fit.
quint32 digitsValue(std::string_view s)
{
    quint32 value = 0;
    for (const char c : s) {
        if (isAsciiDigit(c))
            value = value * 10 + quint32(c - '0');
    }
    return value;
}

// A decimal integer: an optional sign and digits only; nothing when it does not
// fit in 64 bits.
std::optional<qint64> lsInteger(std::string_view s)
{
    size_t i = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    // all_of is true for an empty range, so a lone sign or an empty text has to be refused by the
    // first test.
    if (i == s.size() || !std::all_of(s.begin() + qsizetype(i), s.end(), isAsciiDigit))
        return std::nullopt;
    // from_chars reads a minus sign but refuses a plus.
    if (s[0] == '+')
        s.remove_prefix(1);
    qint64 value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// A name that can stand for one entry of a folder (AdbText::isEntryName), by its bytes.
bool isEntryBytes(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

// The longest name whose length fits Record::nameLength, a 16-bit field.
constexpr size_t maxNameBytes = 0xffff;

// makeIndex and rowOf must both hash through here, over the same bytes and seed, or a lookup would
// start at the wrong slot.
size_t nameHash(std::string_view name)
{
    return qHash(QByteArrayView(name.data(), qsizetype(name.size())), qGlobalQHashSeed());
}

} // namespace

AndroidListing::AndroidListing(std::initializer_list<AndroidFile> files)
    : AndroidListing(of(QList<AndroidFile>(files)))
{
}

// Entries that add refuses are left out, so the listing can have fewer rows than `files`.
AndroidListing AndroidListing::of(const QList<AndroidFile>& files)
{
    auto data = std::make_shared<Data>();
    for (const AndroidFile& f : files) {
        const QByteArray name = PathBytes::encode(f.name);
        // A date that is not in the phone's own form is kept as none.
        const std::string date = f.date.toLatin1().toStdString();
        const std::string_view text(date);
        // The length test has to come first: it makes text[10] and both substr calls valid.
        // "2024-01-05 10:20" is stored as day 20240105 and time 1020.
        const bool dated = text.size() == 16 && isLsDate(text.substr(0, 10)) && text[10] == ' '
            && isLsTime(text.substr(11)) && f.date.size() == 16;
        add(*data, std::string_view(name.constData(), size_t(name.size())), f.isDir, f.size,
            dated ? std::optional(std::pair(digitsValue(text.substr(0, 10)), quint16(digitsValue(text.substr(11)))))
                  : std::nullopt);
    }
    makeIndex(*data);
    AndroidListing listing;
    listing.m_data = std::move(data);
    return listing;
}

bool AndroidListing::add(Data& data, std::string_view name, bool isDir, qint64 size,
                         std::optional<std::pair<quint32, quint16>> date)
{
    // The index keeps row + 1 in 32 bits with 0 for a free slot, so the number of records has to
    // stay below the 32-bit limit.
    if (name.size() > maxNameBytes || data.records.size() >= UINT32_MAX - 1)
        return false;
    const std::optional<quint32> at = data.names.add(name);
    if (!at)
        return false;
    // An entry without a date gets zeros for day and time, so that two undated entries agree in
    // operator==, which compares those fields too.
    data.records.push_back(Record{size, *at, date ? date->first : 0, date ? date->second : quint16(0),
                                  quint16(name.size()), isDir, date.has_value()});
    return true;
}

void AndroidListing::makeIndex(Data& data)
{
    // The table size is a power of two, so that a mask can replace the modulo, and at least twice
    // the number of records: 9 records need 18 slots and get 32. At least half the slots thus stay
    // free, which is what ends the probing loops here and in rowOf.
    size_t buckets = 16;
    while (buckets < data.records.size() * 2)
        buckets *= 2;
    data.index.assign(buckets, 0);
    for (size_t row = 0; row < data.records.size(); ++row) {
        const Record& r = data.records[row];
        size_t slot = nameHash(data.names.view(r.nameAt, r.nameLength)) & (buckets - 1);
        // A taken slot sends the row on to the next one, wrapping at the end. Rows go in by rising
        // number, so of two entries with the same name rowOf finds the earlier.
        while (data.index[slot] != 0)
            slot = (slot + 1) & (buckets - 1);
        data.index[slot] = quint32(row + 1);
    }
}

// The row must exist: record() checks neither the row nor whether there is any Data.
std::string_view AndroidListing::nameBytes(qsizetype row) const
{
    const Record& r = record(row);
    return m_data->names.view(r.nameAt, r.nameLength);
}

QString AndroidListing::name(qsizetype row) const
{
    return PathBytes::decode(nameBytes(row));
}

QString AndroidListing::date(qsizetype row) const
{
    const Record& r = record(row);
    if (!r.dated)
        return {};
    // Takes the packed numbers apart again: 20240105 gives 2024, 1 and 5, and 1020 gives 10 and
    // 20.
    return QString::asprintf("%04u-%02u-%02u %02u:%02u", r.day / 10000, r.day / 100 % 100, r.day % 100, r.time / 100,
                             r.time % 100);
}

AndroidFile AndroidListing::at(qsizetype row) const
{
    const Record& r = record(row);
    return AndroidFile{name(row), r.isDir, r.size, date(row)};
}

qsizetype AndroidListing::rowOf(const QString& name) const
{
    // A default-made listing has no Data, and probing an empty index would never find a free slot
    // to stop at.
    if (!m_data || m_data->index.empty())
        return -1;
    const QByteArray bytes = PathBytes::encode(name);
    const std::string_view wanted(bytes.constData(), size_t(bytes.size()));
    const size_t mask = m_data->index.size() - 1;
    // Follows the same path as makeIndex. Rows are never taken out of the index, so the first free
    // slot proves that the name is absent.
    for (size_t slot = nameHash(wanted) & mask; m_data->index[slot] != 0; slot = (slot + 1) & mask) {
        const qsizetype row = qsizetype(m_data->index[slot]) - 1;
        // Different names can share a slot, so the bytes decide.
        if (nameBytes(row) == wanted)
            return row;
    }
    return -1;
}

QList<AndroidFile> AndroidListing::toList() const
{
    QList<AndroidFile> files;
    files.reserve(size());
    for (qsizetype row = 0; row < size(); ++row)
        files.append(at(row));
    return files;
}

bool operator==(const AndroidListing& a, const AndroidListing& b)
{
    // Also true for two default-made listings, whose pointers are both null.
    if (a.m_data == b.m_data)
        return true;
    if (a.size() != b.size())
        return false;
    for (qsizetype row = 0; row < a.size(); ++row) {
        const AndroidListing::Record &x = a.record(row), &y = b.record(row);
        // nameAt is left out on purpose: equal names may lie at different places in the two
        // listings' blocks, so the bytes are compared instead.
        if (x.size != y.size || x.day != y.day || x.time != y.time || x.isDir != y.isDir || x.dated != y.dated
            || a.nameBytes(row) != b.nameBytes(row))
            return false;
    }
    return true;
}

AndroidListing::Reader::Reader(bool hideDotted)
    : m_hideDotted(hideDotted)
    , m_data(std::make_shared<Data>())
{
}

AndroidListing::Reader::~Reader() = default;

void AndroidListing::Reader::take(QByteArrayView piece)
{
    m_bytes += piece.size();
    std::string_view rest(piece.data(), size_t(piece.size()));
    for (size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
        // A row that lies whole within the piece is parsed in place; only one split between pieces
        // is copied into m_line.
        if (m_line.isEmpty()) {
            row(rest.substr(0, end));
        } else {
            // The row began in an earlier piece.
            m_line.append(rest.data(), qsizetype(end));
            row(std::string_view(m_line.constData(), size_t(m_line.size())));
            m_line.clear();
        }
    }
    // A line longer than any row with a name that fits is not held: what is kept of
    // it starts with a zero byte, which no row's first column does.
    if (size_t(m_line.size()) + rest.size() <= 4 * maxNameBytes)
        m_line.append(rest.data(), qsizetype(rest.size()));
    else
        m_line = QByteArray(1, '\0');
}

// Parses one line and adds its entry; a line that fails a check is dropped without a report.
void AndroidListing::Reader::row(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // Permissions, links, owner, group, size, date, time: runs of spaces between
    // them. The name is all that follows the one space after the time, spaces kept.
    std::string_view column[7];
    size_t i = 0;
    const size_t n = line.size();
    for (std::string_view& piece : column) {
        while (i < n && line[i] == ' ')
            ++i;
        const size_t begin = i;
        while (i < n && line[i] != ' ')
            ++i;
        // The line ended before its seventh column, as the "total 48" line of ls does.
        if (i == begin)
            return;
        piece = line.substr(begin, i - begin);
    }
    // i stands on the space after the time, and at least one byte of name must follow it.
    if (i + 1 >= n)
        return;
    std::string_view name = line.substr(i + 1);

    const char type = column[0][0];
    if ((type != 'd' && type != 'l' && type != '-') || !isLsDate(column[5]) || !isLsTime(column[6]))
        return;
    if (type == 'l') {
        const size_t at = name.find(" -> ");
        // With two arrows nobody can tell where the link's name ends.
        if (at != std::string_view::npos && name.find(" -> ", at + 1) != std::string_view::npos)
            return;
        // What follows the arrow is the link's target, not part of its name.
        if (at != std::string_view::npos)
            name = name.substr(0, at);
    }
    // Declared outside the block because `name` may point into it until add has taken the bytes.
    QByteArray unescaped;
    if (name.find('\\') != std::string_view::npos) {
        unescaped = AdbText::unescapeBytes(name);
        name = std::string_view(unescaped.constData(), size_t(unescaped.size()));
    }
    // Checked after unescaping, so the test sees the bytes that would be stored. isEntryBytes
    // refuses an empty name, which makes front() valid.
    if (!isEntryBytes(name) || (m_hideDotted && name.front() == '.'))
        return;
    // Links count as folders here, which puts them among the folders in finish. A size that is not
    // a number becomes 0.
    add(*m_data, name, type != '-', lsInteger(column[4]).value_or(0),
        std::pair(digitsValue(column[5]), quint16(digitsValue(column[6]))));
}

// Ends one listing and leaves the Reader with fresh Data; m_bytes is not reset.
AndroidListing AndroidListing::Reader::finish(bool complete)
{
    if (complete && !m_line.isEmpty())
        row(std::string_view(m_line.constData(), size_t(m_line.size())));
    m_line.clear();
    Data& data = *m_data;
    std::vector<Record>& records = data.records;
    const size_t n = records.size();

    // Each name is turned into its collation key once, all keys in one string.
    std::string keys;
    // One offset more than there are rows, so the key of row r runs from keyAt[r] to keyAt[r + 1],
    // the last one included.
    std::vector<size_t> keyAt(n + 1);
    {
        size_t nameBytes = 0;
        for (const Record& r : records)
            nameBytes += r.nameLength;
        // Reserved generously: pages of the reserve that stay unused cost nothing.
        keys.reserve(nameBytes * 3 + n * 8);
        NameOrder::Keys maker;
        std::u16string wide;
        for (size_t row = 0; row < n; ++row) {
            keyAt[row] = keys.size();
            const std::string_view name = data.names.view(records[row].nameAt, records[row].nameLength);
            // ASCII bytes are their own UTF-16 units, so such a name is widened into a reused
            // buffer without being decoded.
            if (std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; })) {
                wide.assign(name.begin(), name.end());
                maker.append(QStringView(wide), keys);
            } else {
                maker.append(PathBytes::decode(name), keys);
            }
        }
        keyAt[n] = keys.size();
    }
    const auto keyOf = [&](quint32 row) {
        return std::string_view(keys).substr(keyAt[row], keyAt[row + 1] - keyAt[row]);
    };
    std::vector<quint32> order(n);
    std::iota(order.begin(), order.end(), quint32(0));
    // Sorts row numbers rather than records, comparing the ready keys as bytes. The sort must be
    // stable to keep equal names in the phone's order.
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        if (records[a].isDir != records[b].isDir)
            return records[a].isDir;
        return keyOf(a) < keyOf(b);
    });
    // Swapping with an empty object gives the memory back before the records are copied; clear()
    // would keep it.
    std::string().swap(keys);
    std::vector<size_t>().swap(keyAt);

    std::vector<Record> sorted;
    sorted.reserve(n);
    // The names stay where they are: each record carries its nameAt along.
    for (const quint32 row : order)
        sorted.push_back(records[row]);
    records = std::move(sorted);
    makeIndex(data);

    AndroidListing listing;
    listing.m_data = std::move(m_data);
    // The handed-over records are now shared as const, so further rows must go into a new Data.
    m_data = std::make_shared<Data>();
    return listing;
}
