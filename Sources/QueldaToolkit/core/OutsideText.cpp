#include "OutsideText.h"

#include "PathBytes.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <memory>
#include <vector>

namespace OutsideText {

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool isLayoutFormat(char16_t c)
{
    return c == 0x061C                  // Arabic letter mark
        || c == 0x200E || c == 0x200F   // left-to-right and right-to-left marks
        || (c >= 0x202A && c <= 0x202E) // embeddings, overrides and their end
        || (c >= 0x2066 && c <= 0x2069) // isolates and their end
        || c == 0x2028 || c == 0x2029;  // line and paragraph separators
}

QString hex(char32_t c, int digits)
{
    return QString::number(c, 16).toUpper().rightJustified(digits, u'0');
}

// Characters that take no room of their own (Unicode's default-ignorable code
// points: U+200B, U+2060, U+00AD, tag characters, fillers) and format characters:
// a label can hide any number of them without looking any different.
bool isInvisible(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT)
        || u_charType(UChar32(c)) == U_FORMAT_CHAR;
}

bool isPictographic(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_EXTENDED_PICTOGRAPHIC);
}

// Scripts that join their letters differently around U+200C and U+200D (Arabic,
// the Indic scripts, …): there the joiners are part of how a word is spelled.
bool joinsIn(char32_t before, char32_t after)
{
    UErrorCode error = U_ZERO_ERROR;
    const UScriptCode a = uscript_getScript(UChar32(before), &error);
    const UScriptCode b = uscript_getScript(UChar32(after), &error);
    const auto spelled = [](char32_t c) { return (U_GET_GC_MASK(UChar32(c)) & (U_GC_L_MASK | U_GC_M_MASK)) != 0; };
    if (U_FAILURE(error) || a != b || !spelled(before) || !spelled(after))
        return false;
    return a != USCRIPT_LATIN && a != USCRIPT_GREEK && a != USCRIPT_CYRILLIC && a != USCRIPT_COMMON
        && a != USCRIPT_INHERITED && a != USCRIPT_UNKNOWN;
}

// Whether the invisible character at `i` belongs to the visible text around it:
// the joiners and variation selectors of an emoji sequence, the tags of a flag,
// a joiner inside a word of a joining script. Anywhere else it only hides.
bool partOfSequence(const std::u32string& text, size_t i)
{
    const char32_t c = text[i];
    const char32_t before = i > 0 ? text[i - 1] : 0;
    const char32_t after = i + 1 < text.size() ? text[i + 1] : 0;
    const auto emojiBase = [&](size_t at) {
        // The base of the sequence this character follows, past selectors, skin
        // tones and tags.
        while (at > 0) {
            const char32_t b = text[--at];
            const bool modifier = b >= 0x1F3FB && b <= 0x1F3FF; // skin tones
            if (!(b == 0xFE0F || b == 0xFE0E || modifier || (b >= 0xE0020 && b <= 0xE007F)))
                return b;
        }
        return char32_t(0);
    };
    if (c == 0x200D) // zero width joiner
        return (isPictographic(emojiBase(i)) && isPictographic(after)) || joinsIn(before, after);
    if (c == 0x200C) // zero width non-joiner
        return joinsIn(before, after);
    if (c == 0xFE0E || c == 0xFE0F) // text and emoji presentation
        return u_hasBinaryProperty(UChar32(before), UCHAR_EMOJI);
    if (c >= 0xE0020 && c <= 0xE007F) // the tags of a subdivision flag
        return emojiBase(i) == 0x1F3F4;
    return false;
}

// The text's code points; a surrogate without its pair stays as it is, so a byte of
// a file name that is not UTF-8 (PathBytes) is still told apart.
std::u32string codePoints(QStringView text)
{
    std::u32string out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out.push_back(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

QString oneLine(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const std::u32string points = codePoints(text);
    for (size_t i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        if (const int byte = c < 0x10000 ? PathBytes::escapedByte(char16_t(c)) : -1; byte >= 0)
            out += QLatin1String("\\x") + hex(char32_t(byte), 2);
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c < 0x10000 && isControl(char16_t(c)))
            out += QLatin1String("\\x") + hex(c, 2);
        else if (c < 0x10000 && isLayoutFormat(char16_t(c)))
            out += QLatin1String("\\u") + hex(c, 4);
        else if (isInvisible(c) && !partOfSequence(points, i) && c < 0x10000)
            out += QLatin1String("\\u") + hex(c, 4);
        else if (isInvisible(c) && !partOfSequence(points, i))
            out += QLatin1String("\\U") + hex(c, 8);
        else if (c < 0x10000)
            out += QChar(char16_t(c));
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString displayOrder(QStringView text)
{
    if (text.isEmpty())
        return {};
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UBiDi, void (*)(UBiDi*)> bidi(ubidi_openSized(int32_t(text.size()), 0, &error), ubidi_close);
    if (U_FAILURE(error))
        return text.toString();
    // A label or a row is laid out left to right, as the page's text is.
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), UBIDI_LTR, nullptr,
                  &error);
    if (U_FAILURE(error))
        return text.toString();
    std::vector<UChar> visual(size_t(text.size()) + 1);
    const int32_t length =
        ubidi_writeReordered(bidi.get(), visual.data(), int32_t(visual.size()), UBIDI_REMOVE_BIDI_CONTROLS, &error);
    if (U_FAILURE(error))
        return text.toString();
    // What takes no room is not seen either: "com.apple" with a U+200B inside
    // reads as "com.apple".
    QString seen;
    seen.reserve(length);
    for (const char32_t c : QStringView(reinterpret_cast<const QChar*>(visual.data()), length).toUcs4()) {
        if (!isInvisible(c))
            seen += QString::fromUcs4(&c, 1);
    }
    return seen;
}

bool hasControl(QStringView text)
{
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            return true;
    }
    return false;
}

QString toolTip(QStringView text)
{
    // A paragraph that keeps its spaces and wraps where it must.
    return QLatin1String("<p style=\"white-space:pre-wrap\">") + oneLine(text).toHtmlEscaped() + QLatin1String("</p>");
}

} // namespace OutsideText
