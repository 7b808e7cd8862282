/*
 * Turns property-list bytes into QVariant trees and back, with libplist parsing the binary form
 * and writing both forms. Reading runs from readFile through parse, which sends XML to parseXml
 * and has binary input measured before libplist sees it; toVariant then copies the node tree into
 * Qt values. Writing runs the other way: fromVariant builds nodes, serialize turns them into bytes
 * and writeFile hands those to AtomicFile. Dates go through dateOf and newDate, because libplist's
 * date calls carry only 32-bit seconds. Apart from one compiled pattern, nothing is kept between
 * calls.
 */
#include "Plist.h"

#include "AtomicFile.h"
#include "BoundedRead.h"
#include "PlistBinaryBounds.h"
#include "PlistXml.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Plist {

namespace {

// Seconds between the Unix epoch and the property-list epoch (2001-01-01 UTC).
constexpr qint64 plistEpoch = 978307200;

// plist_free releases a node with everything below it, so only a root belongs in a Node. Children
// reached through getters and iterators are borrowed and must not be wrapped.
struct NodeDeleter {
    void operator()(plist_t p) const
    {
        if (p)
            plist_free(p);
    }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// Takes over a string that libplist allocated and frees it, so the pointer is dead afterwards.
// Null gives a null QString.
QString takeString(char* s)
{
    QString out = s ? QString::fromUtf8(s) : QString();
    std::free(s);
    return out;
}

// libplist keeps a date as a double, but hands it out and takes it in as 32-bit
// seconds, which hold only the years 1933 to 2069: the "never" date 4001-01-01
// would come out as 1933 and go in cut. Its XML form carries the whole seconds in
// full, so dates travel through that; the fraction comes from the 32-bit getter,
// which keeps it (as a magnitude) whatever the seconds.
QDateTime dateOf(plist_t node)
{
    int32_t sec = 0, usec = 0;
    plist_get_date_val(node, &sec, &usec);
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(node, &xml, &len);
    const QByteArray text(xml, qsizetype(len));
    std::free(xml);
    // plist_to_xml wraps the single node in a whole document, so the pattern is searched for
    // inside the text rather than matched against all of it.
    static const QRegularExpression form(QStringLiteral("<date>(-?\\d+)-(\\d+)-(\\d+)T(\\d+):(\\d+):(\\d+)Z</date>"));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(text));
    if (!m.hasMatch())
        return QDateTime::fromMSecsSinceEpoch((plistEpoch + sec) * 1000 + usec / 1000, Qt::UTC);
    // Counting days keeps the sum in 64 bits: 2001-01-01 is day 11323 after 1970-01-01, and 11323
    // * 86400 = 978307200, which is plistEpoch.
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const qint64 seconds = (day.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + m.captured(4).toInt() * 3600
        + m.captured(5).toInt() * 60 + m.captured(6).toInt();
    // The whole seconds are the date's cut toward 2001, so the fraction lies on
    // the far side of them.
    const qint64 fraction = usec / 1000;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + (seconds < plistEpoch ? -fraction : fraction), Qt::UTC);
}

// Builds a date node that the caller owns. Dates whose distance from 2001 fits 32-bit seconds keep
// their milliseconds; those farther out go through XML and lose them.
plist_t newDate(const QDateTime& date)
{
    const qint64 ms = date.toMSecsSinceEpoch() - plistEpoch * 1000;
    // Rounds down, not toward zero, so the microseconds passed on are never negative. For 1.5 s
    // before 2001, ms = -1500 gives sec = -2 and a remainder of 500 ms: -2 + 0.5 = -1.5.
    const qint64 sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    if (sec >= std::numeric_limits<int32_t>::min() && sec <= std::numeric_limits<int32_t>::max())
        return plist_new_date(int32_t(sec), int32_t((ms - sec * 1000) * 1000));
    // Farther out, the XML form takes the whole seconds.
    const QDateTime utc = std::clamp(date.toUTC(), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
                                     QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    // The clamp above holds the year between 1 and 9999, which the four-digit year of this format
    // can express.
    const QByteArray xml = "<plist version=\"1.0\"><date>"
        + utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1() + "</date></plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
    // If libplist refuses the XML, the date falls back to the nearest end of the 32-bit range.
    return node
        ? node
        : plist_new_date(sec < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max(), 0);
}

// Copies a borrowed node and its subtree into Qt values; the caller still owns the node. One child
// that cannot be converted makes the whole tree absent, so a caller never gets a partial one. The
// top is depth 0, and a null node, which a failed parse leaves, is refused here too.
std::optional<QVariant> toVariant(plist_t node, int depth)
{
    if (!node || depth > maxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QVariant(b != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // The getter hands out 64 unsigned bits and the cast reads them as signed: 2^64 - 1 comes
        // out as -1.
        return QVariant(qint64(v));
    }
    // A UID takes the same Qt type as an integer, so the resulting tree no longer tells the two
    // apart.
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        return QVariant(qint64(v));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return QVariant(d);
    }
    case PLIST_STRING: {
        // With its length: a string may hold U+0000, which libplist's copying getter aborts on.
        uint64_t len = 0;
        const char* s = plist_get_string_ptr(node, &len);
        return QVariant(QString::fromUtf8(s, s ? qsizetype(len) : 0));
    }
    case PLIST_KEY: {
        char* s = nullptr;
        plist_get_key_val(node, &s);
        return QVariant(takeString(s));
    }
    case PLIST_DATA: {
        uint64_t len = 0;
        // The pointer leads into the node's own buffer. QByteArray copies from it, so the result
        // outlives the tree and nothing is freed here.
        const char* d = plist_get_data_ptr(node, &len);
        return QVariant(QByteArray(d, d ? qsizetype(len) : 0));
    }
    case PLIST_DATE: {
        return QVariant(dateOf(node));
    }
    case PLIST_ARRAY: {
        // With an iterator: libplist finds an item by its index by walking the list to it.
        QVariantList list;
        list.reserve(plist_array_get_size(node));
        // The iterator is a separate allocation that plist_free does not cover, so both ways out
        // of the loop free it.
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        for (;;) {
            plist_t value = nullptr;
            plist_array_next_item(node, it, &value);
            if (!value)
                break;
            auto item = toVariant(value, depth + 1);
            if (!item) {
                std::free(it);
                return std::nullopt;
            }
            list.append(*item);
        }
        std::free(it);
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            // libplist hands keys out only as C strings; binaryWithinBounds refused any
            // holding U+0000, on which it would abort.
            char* key = nullptr;
            plist_t value = nullptr;
            // The key is a fresh copy that the caller must free, which takeString does; the value
            // stays part of the tree. A null value marks the end.
            plist_dict_next_item(node, it, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            const QString k = takeString(key);
            auto item = toVariant(value, depth + 1);
            if (!item) {
                std::free(it);
                return std::nullopt;
            }
            // A repeated key replaces the earlier value, and the map sorts by key, so the order in
            // the file is not kept.
            map.insert(k, *item);
        }
        std::free(it);
        return QVariant(map);
    }
    default: return std::nullopt;
    }
}

// Builds a node tree that the caller owns; appending or setting a child passes its ownership to
// the container. It has no failure result: a value nested below maxDepth is written as a string
// node, which ends the recursion and keeps an array's length.
plist_t fromVariant(const QVariant& v, int depth)
{
    if (depth > maxDepth)
        return plist_new_string("");
    switch (v.typeId()) {
    case QMetaType::Bool: return plist_new_bool(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar: return plist_new_uint(uint64_t(v.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar: return plist_new_uint(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: return plist_new_real(v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return plist_new_data(b.constData(), uint64_t(b.size()));
    }
    case QMetaType::QDateTime: return newDate(v.toDateTime());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t arr = plist_new_array();
        for (const QVariant& item : v.toList())
            plist_array_append_item(arr, fromVariant(item, depth + 1));
        return arr;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        plist_t dict = plist_new_dict();
        // A hash is turned into a map as well, so keys are written in sorted order whichever
        // container held them.
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), fromVariant(it.value(), depth + 1));
        return dict;
    }
    // QString ends here, along with types that have no case of their own, which are written as
    // whatever text toString() gives.
    default: return plist_new_string(v.toString().toUtf8().constData());
    }
}

} // namespace

std::optional<QVariant> parse(const QByteArray& bytes)
{
    // This bound holds even when readFile was given a larger one, and it makes the narrowing to
    // uint32_t below lossless.
    if (bytes.isEmpty() || bytes.size() > maxFileBytes)
        return std::nullopt;
    if (!bytes.startsWith("bplist00"))
        return parseXml(bytes);
    // Must come before plist_from_bin, which has no such limits on depth or expansion.
    if (!binaryWithinBounds(bytes))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    // Frees the tree on return, after toVariant has copied what it needs. A failed parse leaves
    // root null, which toVariant turns into an absent result.
    Node owner(root);
    return toVariant(root, 0);
}

std::optional<QVariant> readFile(const QString& path, qint64 maxBytes)
{
    // Without O_NONBLOCK, opening a FIFO planted where a file belongs would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    QFile f;
    // From a successful open on, QFile closes the descriptor. When the open fails it is still
    // ours, hence the explicit close.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    struct stat st {};
    // Asks the open descriptor rather than the path, so the answer is about the very file that
    // will be read, even if the path is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
        return std::nullopt;
    return parse(BoundedRead::upTo(f, maxBytes));
}

std::optional<QVariantMap> readDictionary(const QString& path)
{
    auto v = readFile(path);
    if (!v || v->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v->toMap();
}

// Stays with an empty array if libplist produces no output, since out and len keep their initial
// null and 0.
QByteArray serialize(const QVariant& value, Format format)
{
    Node root(fromVariant(value, 0));
    char* out = nullptr;
    uint32_t len = 0;
    if (format == Format::Binary)
        plist_to_bin(root.get(), &out, &len);
    else
        plist_to_xml(root.get(), &out, &len);
    QByteArray bytes(out, qsizetype(len));
    std::free(out);
    return bytes;
}

bool isInteger(const QVariant& v)
{
    // Goes by the stored type, not by convertibility: a string "5" is no integer. The char types
    // are left out here although fromVariant writes them as integers.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

bool isNumber(const QVariant& v)
{
    return isInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool writeFile(const QString& path, const QVariant& value, Format format, int* error)
{
    // The bytes are complete in memory before the write begins. On success *error is set as well,
    // to 0.
    const int err = AtomicFile::write(path, serialize(value, format), AtomicFile::Folders::make);
    if (error)
        *error = err;
    return err == 0;
}

} // namespace Plist
