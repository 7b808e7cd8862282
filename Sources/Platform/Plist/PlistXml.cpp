/*
 * Reads an XML property list into a QVariant tree in one forward pass over the bytes, without an
 * XML library. Reader::read() loops over tags with a single cursor, m_p, which its helpers move
 * forward. Open arrays and dictionaries wait on an explicit stack, and a finished value is placed
 * into the innermost one or becomes the top value. Text between a leaf's tags is decoded by text()
 * and entity(), then converted by leafValue(). The first thing that does not fit ends the read
 * with an absent result, so no partial tree is returned.
 */
#include "PlistXml.h"

#include "Plist.h"

#include <QDateTime>

#include <cstring>
#include <utility>
#include <vector>

namespace Plist {

namespace {

// The elements that hold text or nothing rather than other elements. None stands for every other
// name, including array, dict and plist, which read() recognises itself.
enum class Leaf { None, Key, String, Integer, Real, Date, Data, True, False };

// Compares exactly, case included, so "String" gives None and is later refused.
Leaf leafNamed(QByteArrayView name)
{
    static const std::pair<QByteArrayView, Leaf> names[] = {
        {"key", Leaf::Key},   {"string", Leaf::String}, {"integer", Leaf::Integer}, {"real", Leaf::Real},
        {"date", Leaf::Date}, {"data", Leaf::Data},     {"true", Leaf::True},       {"false", Leaf::False},
    };
    for (const auto& [n, leaf] : names) {
        if (n == name)
            return leaf;
    }
    return Leaf::None;
}

// Decimal, or hexadecimal after "0x"; values past the signed range wrap as in the binary form.
std::optional<qint64> integer(QStringView text)
{
    text = text.trimmed();
    const bool negative = text.startsWith(u'-');
    QStringView digits = negative || text.startsWith(u'+') ? text.mid(1) : text;
    int base = 10;
    if (digits.startsWith(u"0x", Qt::CaseInsensitive)) {
        digits = digits.mid(2);
        base = 16;
    }
    // A sign may appear once, before any "0x". Without this check toULongLong could accept a
    // second one, as in "-+5" or "0x+5".
    if (digits.isEmpty() || digits.startsWith(u'-') || digits.startsWith(u'+'))
        return std::nullopt;
    bool ok = false;
    const quint64 magnitude = digits.toULongLong(&ok, base);
    // Below zero the limit is 2^63, the magnitude of the smallest qint64; a larger one would wrap
    // to a wrong value. A positive number may use all 64 bits, so 18446744073709551615 becomes -1.
    if (!ok || (negative && magnitude > quint64(1) << 63))
        return std::nullopt;
    // Negating while still unsigned avoids signed overflow for -2^63, whose magnitude does not fit
    // a qint64.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

std::optional<double> real(QStringView text)
{
    text = text.trimmed();
    if (text.compare(u"+infinity", Qt::CaseInsensitive) == 0 || text.compare(u"infinity", Qt::CaseInsensitive) == 0)
        return qInf();
    if (text.compare(u"-infinity", Qt::CaseInsensitive) == 0)
        return -qInf();
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Converts the decoded text of one leaf; an absent result makes read() refuse the whole document.
// Empty text is a valid string or data value, but no integer, real or date.
std::optional<QVariant> leafValue(Leaf kind, const QString& text)
{
    switch (kind) {
    case Leaf::String: return QVariant(text);
    case Leaf::Integer:
        if (const auto v = integer(text))
            return QVariant(*v);
        return std::nullopt;
    case Leaf::Real:
        if (const auto v = real(text))
            return QVariant(*v);
        return std::nullopt;
    case Leaf::Date: {
        QDateTime d = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (!d.isValid())
            return std::nullopt;
        // setTimeSpec keeps the clock reading and changes only the zone, so 12:00 stays 12:00 on
        // any machine. A date with an offset is converted below: 12:00+02:00 becomes 10:00 UTC.
        if (d.timeSpec() == Qt::LocalTime) // a date without a zone is UTC, as every writer means it
            d.setTimeSpec(Qt::UTC);
        return QVariant(d.toUTC());
    }
    case Leaf::Data: {
        // Characters outside Latin-1 become '?', which is not in the base64 alphabet, so the
        // decoding below fails on them rather than skipping them.
        QByteArray base64 = text.toLatin1();
        // Writers wrap and indent base64, and the strict decoding would stop at that white space.
        base64.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
        auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return QVariant(*decoded);
    }
    case Leaf::True:
    case Leaf::False:
        // <true></true> counts the same as <true/>, but text between the tags is refused.
        if (!text.trimmed().isEmpty())
            return std::nullopt;
        return QVariant(kind == Leaf::True);
    // read() handles both before it gets here.
    case Leaf::Key:
    case Leaf::None: break;
    }
    return std::nullopt;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// '/' is not among these, so the name in "<true/>" ends before the slash.
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':'
        || c == '-' || c == '.';
}

// Expects a code point already checked by entity(): no surrogate and nothing above U+10FFFF.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// An open <array> or <dict>; a dictionary holds the key that waits for its value.
struct Container {
    bool dict = false;
    QVariantList list;
    QVariantMap map;
    // Optional rather than a plain string, so that an empty key still counts as a key waiting for
    // its value.
    std::optional<QString> key;

    // Never true for an array, which lets read() use one test for both kinds of container.
    bool wantsKey() const { return dict && !key; }
};

struct Tag {
    // A view into the input, not a copy, so it is valid only as long as the bytes being read.
    QByteArrayView name;
    bool end = false;   // </name>
    bool empty = false; // <name/>
};

// The subset of XML that property lists use, read in place: elements without namespaces,
// the five named entities and character references, CDATA, comments and processing
// instructions, and a document type declaration without an internal subset.
class Reader {
public:
    // Keeps pointers into the bytes, which must outlive the reader. The cursor is not rewound, so
    // a Reader serves for one read().
    explicit Reader(QByteArrayView bytes)
        : m_p(bytes.data())
        , m_end(m_p + bytes.size())
    {
    }

    std::optional<QVariant> read()
    {
        // XML allows no U+0000; libplist read a string holding one as zeros from there on.
        if (std::memchr(m_p, 0, size_t(m_end - m_p)))
            return std::nullopt;
        if (startsWith("\xEF\xBB\xBF"))
            m_p += 3;
        // White space must follow "<?xml", so that an instruction such as <?xml-stylesheet ...?>
        // is not taken for the declaration.
        if (startsWith("<?xml") && m_end - m_p > 5 && isSpace(m_p[5]) && !declaration())
            return std::nullopt;
        // A stack on the heap instead of recursion: nesting in the input does not deepen the call
        // stack.
        std::vector<Container> open;
        std::optional<QVariant> top;
        bool inPlist = false, plistClosed = false;
        qint64 objects = 0;
        // Puts a finished value where it belongs. In a dictionary the waiting key must be set,
        // which the wantsKey() test below ensures; taking it out makes the dictionary expect a key
        // next. A repeated key replaces the earlier value.
        const auto place = [&](QVariant&& v) {
            if (open.empty())
                top = std::move(v);
            else if (!open.back().dict)
                open.back().list.append(std::move(v));
            else
                open.back().map.insert(*std::exchange(open.back().key, std::nullopt), std::move(v));
        };
        for (;;) {
            while (m_p < m_end && isSpace(*m_p))
                ++m_p;
            if (m_p == m_end)
                break;
            if (*m_p != '<')
                return std::nullopt; // text outside a value
            if (skipCommentOrInstruction())
                continue;
            if (startsWith("<!DOCTYPE") && !top && !inPlist) {
                // Skipped up to its end; an internal subset could declare entities of its own.
                const char* q = m_p;
                while (q < m_end && *q != '>' && *q != '[')
                    ++q;
                if (q == m_end || *q == '[')
                    return std::nullopt;
                m_p = q + 1;
                continue;
            }
            Tag t;
            if (!tag(t))
                return std::nullopt;
            if (t.end) {
                // An end tag must close the innermost open container, so
                // <dict><key>a</key><array></dict> is refused.
                if (!open.empty() && t.name == (open.back().dict ? "dict" : "array")) {
                    Container c = std::move(open.back());
                    // Popped before place() runs, which then finds the parent at the back of the
                    // stack, or an empty stack for the top value.
                    open.pop_back();
                    if (c.key)
                        return std::nullopt; // a key without its value
                    place(c.dict ? QVariant(std::move(c.map)) : QVariant(std::move(c.list)));
                } else if (open.empty() && inPlist && !plistClosed && t.name == "plist") {
                    plistClosed = true;
                } else {
                    return std::nullopt;
                }
                continue;
            }
            // top is set only once a value is complete, so values inside a container that is still
            // open pass this test.
            if (top || plistClosed)
                return std::nullopt; // a second value at the top
            // An empty <plist/> does not match here and is refused further down as an unknown
            // element.
            if (t.name == "plist" && open.empty() && !inPlist && !t.empty) {
                inPlist = true;
                continue;
            }
            // Checked before anything is built for the element. The stack size is the new
            // element's level, 0 at the top, so level 128 is still accepted, as in toVariant. Keys
            // and containers count as objects too.
            if (++objects > maxObjects || open.size() > size_t(maxDepth))
                return std::nullopt;
            const Leaf leaf = leafNamed(t.name);
            // Refuses both mismatches: a value where a dictionary needs a key, and a key inside an
            // array or straight after another key.
            if (!open.empty() && open.back().wantsKey() != (leaf == Leaf::Key))
                return std::nullopt;
            if (t.name == "array" || t.name == "dict") {
                Container c;
                c.dict = t.name == "dict";
                if (t.empty)
                    place(c.dict ? QVariant(QVariantMap()) : QVariant(QVariantList()));
                else
                    open.push_back(std::move(c));
                continue;
            }
            if (leaf == Leaf::None || (leaf == Leaf::Key && open.empty()))
                return std::nullopt;
            QString content;
            // An empty tag leaves the content empty and leafValue() decides: <string/> is a value,
            // <integer/> is not.
            if (!t.empty && !text(t.name, content))
                return std::nullopt;
            if (leaf == Leaf::Key) {
                open.back().key = std::move(content);
                continue;
            }
            auto v = leafValue(leaf, content);
            if (!v)
                return std::nullopt;
            place(std::move(*v));
        }
        // An unterminated comment moves the cursor to the end and so leaves the loop like a
        // finished document; m_bad tells them apart. The last test demands </plist> exactly when
        // <plist> was seen, so a bare value without it is accepted.
        if (m_bad || !open.empty() || inPlist != plistClosed)
            return std::nullopt;
        return top;
    }

private:
    bool startsWith(const char* s) const
    {
        const size_t n = std::strlen(s);
        return size_t(m_end - m_p) >= n && std::memcmp(m_p, s, n) == 0;
    }

    // Moves past the next `s`, or to the end (marking the document bad) when there is none.
    void skipPast(const char* s)
    {
        const size_t n = std::strlen(s);
        const void* hit = memmem(m_p, size_t(m_end - m_p), s, n);
        m_bad |= !hit;
        m_p = hit ? static_cast<const char*>(hit) + n : m_end;
    }

    // Also returns true when the end marker is missing. The cursor is then at the end and m_bad is
    // set, so callers must look at m_bad before they accept the result.
    bool skipCommentOrInstruction()
    {
        const char* close = startsWith("<!--") ? "-->" : startsWith("<?") ? "?>" : nullptr;
        if (close) {
            m_p += 2;
            skipPast(close);
        }
        return close;
    }

    // <?xml version="1.0" encoding="UTF-8"?>: anything but UTF-8 is refused.
    bool declaration()
    {
        const char* start = m_p;
        skipPast("?>");
        const QByteArrayView decl(start, m_p - start);
        const qsizetype at = decl.indexOf("encoding");
        // Without an encoding the document is UTF-8, XML's default.
        if (at < 0)
            return !m_bad;
        QByteArrayView value = decl.sliced(at + 8).trimmed();
        if (!value.startsWith('='))
            return false;
        value = value.sliced(1).trimmed();
        if (value.isEmpty() || (value[0] != '"' && value[0] != '\''))
            return false;
        // The value must end with the quote that opened it. For "UTF-8" in quotes, close is 6 and
        // the slice takes the 5 characters between.
        const qsizetype close = value.indexOf(value[0], 1);
        return !m_bad && close > 0 && value.sliced(1, close - 1).compare("UTF-8", Qt::CaseInsensitive) == 0;
    }

    // A start or end tag at the cursor. Attributes are passed over; a '<' inside one is refused.
    bool tag(Tag& t)
    {
        // Expects the cursor on '<' and moves it past '>' only on success.
        t.end = m_p + 1 < m_end && m_p[1] == '/';
        const char* name = m_p + (t.end ? 2 : 1);
        const char* q = name;
        while (q < m_end && isNameChar(*q))
            ++q;
        if (q == name)
            return false;
        t.name = QByteArrayView(name, q - name);
        char quote = 0;
        // A '>' inside a quoted attribute does not end the tag, hence the tracking of the open
        // quote. After the name of an end tag only white space may follow.
        for (; q < m_end && (quote || *q != '>'); ++q) {
            if (*q == '<' || (t.end && !isSpace(*q)))
                return false;
            if (quote)
                quote = *q == quote ? 0 : quote;
            else if (*q == '"' || *q == '\'')
                quote = *q;
        }
        if (q == m_end)
            return false;
        t.empty = !t.end && q[-1] == '/' && q - 1 >= t.name.end();
        m_p = q + 1;
        return true;
    }

    // The text of a value up to its end tag, which is consumed: entities and character
    // references decoded, CDATA kept as written, line ends as "\n", comments dropped.
    bool text(QByteArrayView name, QString& out)
    {
        QByteArray buffer;
        for (;;) {
            const char* run = m_p;
            while (m_p < m_end && *m_p != '<' && *m_p != '&' && *m_p != '\r')
                ++m_p;
            if (m_p == m_end)
                return false;
            // The buffer is also empty after a leading comment; run then starts behind that
            // comment, so the direct conversion is still right.
            if (*m_p == '<' && buffer.isEmpty() && startsWith("</")) {
                out = QString::fromUtf8(run, m_p - run); // the usual case: plain text
                break;
            }
            buffer.append(run, m_p - run);
            if (*m_p == '\r') {
                buffer += '\n';
                // "\r\n" is consumed as a pair, so it gives one "\n" and not two; a lone "\r"
                // gives one as well.
                m_p += m_p + 1 < m_end && m_p[1] == '\n' ? 2 : 1;
            } else if (*m_p == '&') {
                if (!entity(buffer))
                    return false;
            } else if (startsWith("<![CDATA[")) {
                const char* data = m_p + 9;
                m_p = data;
                skipPast("]]>");
                if (m_bad)
                    return false;
                // The cursor is now behind "]]>", three bytes past the content: <![CDATA[ab]]>
                // appends the two bytes "ab".
                buffer.append(data, m_p - 3 - data);
            } else if (startsWith("</")) {
                out = QString::fromUtf8(buffer);
                break;
            } else if (!skipCommentOrInstruction() || m_bad) {
                return false; // markup inside a value
            }
        }
        // The loop stops on "</" without consuming it. The name must match the start tag, so
        // <string>a</integer> is refused.
        Tag t;
        return tag(t) && t.end && t.name == name;
    }

    bool entity(QByteArray& out)
    {
        // Looks at no more than 16 bytes, '&' and ';' included, so a stray '&' costs a short look
        // instead of a scan of the rest. The longest code point, &#x10FFFF;, needs 10.
        const char* semicolon =
            static_cast<const char*>(std::memchr(m_p, ';', size_t(std::min<qsizetype>(m_end - m_p, 16))));
        if (!semicolon)
            return false;
        const QByteArrayView name(m_p + 1, semicolon - m_p - 1);
        m_p = semicolon + 1;
        static const std::pair<QByteArrayView, char> named[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [n, c] : named) {
            if (n == name) {
                out += c;
                return true;
            }
        }
        if (!name.startsWith('#'))
            return false;
        const bool hex = name.startsWith("#x");
        char32_t c = 0;
        for (char d : name.sliced(hex ? 2 : 1)) {
            // Setting bit 0x20 turns 'A' to 'F' into lower case, so one range covers both.
            const int digit = d >= '0' && d <= '9'              ? d - '0'
                : hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f' ? (d | 0x20) - 'a' + 10
                                                                : -1;
            // Testing before the multiplication keeps c from overflowing however many digits
            // follow: at most it reaches 0x10FFFF * 16 + 15. A reference without digits leaves c
            // at 0 and is refused below.
            if (digit < 0 || c > 0x10FFFF)
                return false;
            c = c * (hex ? 16 : 10) + char32_t(digit);
        }
        // U+0000 and lone surrogates are no characters.
        if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return false;
        appendUtf8(out, c);
        return true;
    }

    // The one cursor that the methods share; it moves forward and does not pass m_end.
    const char* m_p;
    const char* const m_end;
    bool m_bad = false; // a comment, instruction or declaration that never ends
};

} // namespace

// The returned tree holds its own copies of the text, so the bytes are needed only during the
// call.
std::optional<QVariant> parseXml(QByteArrayView bytes)
{
    return Reader(bytes).read();
}

} // namespace Plist
