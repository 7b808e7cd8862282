#include "OutsideText.h"

#include "PathBytes.h"

#include <unicode/ubidi.h>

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

QString hex(char16_t c, int digits)
{
    return QString::number(c, 16).toUpper().rightJustified(digits, u'0');
}

} // namespace

QString oneLine(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar qc = text[i];
        const char16_t c = qc.unicode();
        const int byte = PathBytes::escapedByte(c);
        if (byte >= 0 && (i == 0 || !text[i - 1].isHighSurrogate()))
            out += QLatin1String("\\x") + hex(char16_t(byte), 2);
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u'\t')
            out += QLatin1String("\\t");
        else if (isControl(c))
            out += QLatin1String("\\x") + hex(c, 2);
        else if (isLayoutFormat(c))
            out += QLatin1String("\\u") + hex(c, 4);
        else
            out += qc;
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
    return QString(reinterpret_cast<const QChar*>(visual.data()), length);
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
