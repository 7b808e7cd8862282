/*
 * Turns raw phone output into lines, words, names and numbers, keeping no state between calls.
 * trimmedLines() relies on trimBlanks(), which relies on isBlank(). unescapeName() goes to bytes,
 * through unescapeBytes() and back, because an octal escape stands for a byte, not a character.
 */
#include "AdbText.h"

#include "PathBytes.h"

#include <cstring>

namespace AdbText {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r';
}

QString trimBlanks(QStringView s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin).toString();
}

QStringList trimmedLines(const QString& text)
{
    QStringList lines;
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        QString trimmed = trimBlanks(line);
        // A line holding just "\r" survives the split and becomes empty only after trimming.
        if (!trimmed.isEmpty())
            lines.append(std::move(trimmed));
    }
    return lines;
}

QStringList words(QStringView line)
{
    QStringList found;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && line[i].isSpace())
            ++i;
        const qsizetype begin = i;
        while (i < n && !line[i].isSpace())
            ++i;
        // White space at the end of the line leaves begin at n, which must not add an empty word.
        if (i > begin)
            found.append(line.mid(begin, i - begin).toString());
    }
    return found;
}

bool isEntryName(QStringView name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

QString unescapeName(QStringView escaped)
{
    if (!escaped.contains(u'\\'))
        return escaped.toString();
    const QByteArray in = PathBytes::encode(escaped);
    // A name in another encoding keeps its bytes (PathBytes), so the phone is
    // handed back exactly the name it listed.
    return PathBytes::decode(unescapeBytes(std::string_view(in.constData(), size_t(in.size()))));
}

QByteArray unescapeBytes(std::string_view in)
{
    QByteArray out;
    out.reserve(qsizetype(in.size()));
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        // A backslash that ends the input escapes nothing and is kept as it is.
        if (c != '\\' || i + 1 == in.size()) {
            out += c;
            continue;
        }
        const char next = in[++i];
        // The two arrays run in parallel: "n" is at index 4 of letters, and values[4] is the line
        // feed. A new escape needs an entry at the same place in both.
        static const char letters[] = "abefnrtv";
        static const char values[] = "\a\b\x1b\f\n\r\t\v";
        // strchr() also finds the terminating NUL, so a NUL after the backslash has to be excluded
        // here.
        if (const char* at = std::strchr(letters, next); at && next != '\0') {
            out += values[at - letters];
        } else if (next >= '0' && next <= '7') {
            int value = next - '0';
            // Takes at most three octal digits: "\303" gives 3, then 24, then 195, the byte 0xC3.
            // The mask below cuts larger values to one byte, so "\777" (511) becomes 255.
            for (int digits = 1; digits < 3 && i + 1 < in.size() && in[i + 1] >= '0' && in[i + 1] <= '7'; ++digits)
                value = value * 8 + (in[++i] - '0');
            out += char(value & 0xff);
        } else {
            out += next;
        }
    }
    return out;
}

std::optional<qint64> integer(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // Empty text and a lone sign are no number.
    if (i == text.size())
        return std::nullopt;
    // Checked by hand because toLongLong() would also accept white space around the digits. A
    // value too large for 64 bits passes this loop and is refused by ok.
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text[j] < u'0' || text[j] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace AdbText
