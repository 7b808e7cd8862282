/*
 * Turns clipboard entries into the history file's JSON and back, and keeps their size within
 * limits. Reading is strict: decode passes each array element to entry, and one refusal discards
 * the whole list. Writing mirrors it, with the same kind names and the same 2001 date origin, so
 * both sides must change together. cutToLimit and cutPaths trim copied content in place, while
 * encodedSizeBound estimates an entry's size in the file; all three count UTF-8 bytes of UTF-16
 * text.
 */
#include "ClipItem.h"

#include "Localization.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {

// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC, where the file's dates count from.
constexpr double referenceOffset = 978307200;
// Dates beyond a few thousand years either side are damage, not dates.
constexpr double maxSeconds = 1e11;

// Stricter than QUuid::fromString, which also takes braces. Entry ids and image file names are
// both held to it, and the expression is built once.
const QRegularExpression& uuidPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return pattern;
}

// Compares against kindName, so the spelling read is the spelling written. A new kind has to be
// added to this list too, or files containing it are refused.
std::optional<ClipItem::Kind> kindFromName(const QString& name)
{
    for (const ClipItem::Kind kind : {ClipItem::Kind::text, ClipItem::Kind::image, ClipItem::Kind::files}) {
        if (ClipItem::kindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

// Missing and null both mean absent; any other type rejects the file.
bool optionalString(const QJsonObject& o, const char* key, std::optional<QString>& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    // Written only when a string is found, so an absent field leaves the member empty.
    out = v.toString();
    return true;
}

std::optional<ClipItem> entry(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(QLatin1String("id"));
    const QJsonValue date = o.value(QLatin1String("date"));
    const QJsonValue kind = o.value(QLatin1String("kind"));
    const QJsonValue pinned = o.value(QLatin1String("pinned"));
    if (!id.isString() || !uuidPattern().match(id.toString()).hasMatch() || !date.isDouble() || !kind.isString()
        || !pinned.isBool())
        return std::nullopt;
    const double seconds = date.toDouble();
    const auto k = kindFromName(kind.toString());
    // The limit also protects the conversion below: 1e11 seconds are 1e14 milliseconds, well
    // within a qint64.
    if (!std::isfinite(seconds) || std::abs(seconds) > maxSeconds || !k)
        return std::nullopt;
    ClipItem item;
    item.id = QUuid::fromString(id.toString());
    // Rounded to the nearest millisecond, since a fraction stored as a double may lie slightly
    // below it. A date of 0.5 becomes 978307200500 ms.
    item.date = QDateTime::fromMSecsSinceEpoch(qint64(std::llround((seconds + referenceOffset) * 1000)), Qt::UTC);
    item.kind = *k;
    item.pinned = pinned.toBool();
    if (!optionalString(o, "text", item.text) || !optionalString(o, "imageFile", item.imageFile)
        || !optionalString(o, "source", item.source))
        return std::nullopt;
    // Drops only the reference; the entry itself stays in the history.
    if (item.imageFile && !ClipItem::isImageName(*item.imageFile))
        item.imageFile.reset();
    // Unlike the other fields, a value of the wrong type is no reason to refuse: it counts as
    // false.
    item.cut = o.value(QLatin1String("cut")).toBool(false);
    return item;
}

} // namespace

QString ClipItem::kindName(Kind kind)
{
    switch (kind) {
    case Kind::text: return QStringLiteral("text");
    case Kind::image: return QStringLiteral("image");
    case Kind::files: return QStringLiteral("files");
    }
    return {};
}

QStringList ClipItem::paths() const
{
    return text ? text->split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

QString ClipItem::preview(qsizetype maxChars) const
{
    switch (kind) {
    case Kind::text: {
        if (!text)
            return {};
        // The text is shortened before the replacement, so a long one is not copied whole. Each
        // line feed then grows to three characters, hence the second cut: with maxChars 3, "a\nb"
        // becomes "a ⏎ b" and ends as "a ⏎".
        QString shown =
            QStringView(*text).trimmed().left(maxChars).toString().replace(u'\n', QStringLiteral(" \u23CE "));
        shown.truncate(maxChars);
        return shown;
    }
    case Kind::image: return L("图片");
    case Kind::files: {
        QString names;
        for (const QString& path : paths()) {
            // Stops once the names fill the limit; the last one may run over and is trimmed after
            // the loop.
            if (names.size() >= maxChars)
                break;
            if (!names.isEmpty())
                names += QStringLiteral(", ");
            // Skipping empty parts gives a folder path with a trailing slash its name: "/a/b/"
            // shows "b".
            names += path.section(u'/', -1, -1, QString::SectionSkipEmpty);
        }
        names.truncate(maxChars);
        return names;
    }
    }
    return {};
}

bool ClipItem::cutToLimit(QString& text)
{
    // A UTF-16 unit takes one to three bytes, so only the start is encoded: one
    // unit more than the limit in bytes is always enough to tell.
    if (text.size() * 3 <= maxTextBytes)
        return false;
    // If this slice ends inside a surrogate pair, no harm is done: the units before it already
    // fill the limit, so the broken half is cut off below.
    QByteArray head = QStringView(text).left(maxTextBytes + 1).toUtf8();
    if (head.size() <= maxTextBytes)
        return false;
    // Back to the first byte of a character, so none is split.
    qsizetype end = maxTextBytes;
    // A three-byte character starting at byte 1048575 has its second byte at 1048576, so `end`
    // steps back once and the whole character is dropped.
    while (end > 0 && (uchar(head[end]) & 0xC0) == 0x80)
        --end;
    head.truncate(end);
    text = QString::fromUtf8(head);
    return true;
}

// `kept` is the number of leading paths that fit. The loop breaks before counting the path that
// went over, so paths are kept whole or not at all, and a first path over the limit leaves the
// list empty.
bool ClipItem::cutPaths(QStringList& paths)
{
    qsizetype kept = 0;
    qint64 bytes = 0;
    for (; kept < paths.size() && kept < maxPaths; ++kept) {
        // A line feed between paths, and each path's UTF-8, counted without
        // encoding it (a surrogate counts two of a pair's four bytes).
        bytes += kept > 0 ? 1 : 0;
        for (const QChar c : std::as_const(paths[kept]))
            bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 || c.isSurrogate() ? 2 : 3;
        if (bytes > maxTextBytes)
            break;
    }
    if (kept == paths.size())
        return false;
    paths.resize(kept);
    return true;
}

namespace {

// A JSON string's bytes at most: UTF-8, with control characters escaped as
// \uXXXX and quotes and backslashes with a backslash.
qint64 jsonStringBound(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    // Starts with the two quotes. "a" followed by a line feed counts 2 + 1 + 6 = 9 bytes, even if
    // the writer uses the shorter \n.
    qint64 bytes = 2;
    for (const QChar c : *text) {
        const char16_t u = c.unicode();
        bytes += u < 0x20 ? 6 : (u == u'"' || u == u'\\') ? 2 : u < 0x80 ? 1 : (u < 0x800 || c.isSurrogate()) ? 2 : 3;
    }
    return bytes;
}

} // namespace

qint64 ClipItem::encodedSizeBound(const ClipItem& item)
{
    // Keys, punctuation, the id, a date, the kind and the flags.
    constexpr qint64 fixed = 160;
    return fixed + jsonStringBound(item.text) + jsonStringBound(item.imageFile) + jsonStringBound(item.source);
}

bool ClipItem::isImageName(const QString& name)
{
    // 36 characters of UUID plus 4 of ".png" make 40. With the length fixed and the first 36
    // limited to hex digits and hyphens, there is no room for a slash or "..".
    return name.size() == 40 && name.endsWith(QLatin1String(".png")) && uuidPattern().match(name.left(36)).hasMatch();
}

QByteArray ClipItem::encode(const QList<ClipItem>& items)
{
    QJsonArray array;
    for (const ClipItem& item : items) {
        QJsonObject o;
        o.insert(QLatin1String("id"), item.id.toString(QUuid::WithoutBraces).toUpper());
        // The reverse of the conversion in entry: milliseconds to seconds, then moved to the 2001
        // origin. Earlier dates come out negative, which entry accepts.
        o.insert(QLatin1String("date"), double(item.date.toMSecsSinceEpoch()) / 1000.0 - referenceOffset);
        o.insert(QLatin1String("kind"), kindName(item.kind));
        if (item.text)
            o.insert(QLatin1String("text"), *item.text);
        if (item.imageFile)
            o.insert(QLatin1String("imageFile"), *item.imageFile);
        if (item.source)
            o.insert(QLatin1String("source"), *item.source);
        o.insert(QLatin1String("pinned"), item.pinned);
        if (item.cut)
            o.insert(QLatin1String("cut"), true);
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// An empty array is a valid history and gives an empty list; nullopt is kept for JSON that does
// not parse, is not an array or holds an entry that was refused.
std::optional<QList<ClipItem>> ClipItem::decode(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    const QJsonArray array = doc.array();
    QList<ClipItem> items;
    items.reserve(array.size());
    for (const QJsonValue& value : array) {
        auto item = entry(value);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}
