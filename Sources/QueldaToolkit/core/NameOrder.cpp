#include "NameOrder.h"

#include <QLocale>

#include <unicode/ucol.h>

namespace NameOrder {

namespace {

QLocale orderLocale()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

QCollator collator()
{
    QCollator c(orderLocale());
    c.setNumericMode(true);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// Set up as Qt sets up its own collator for collator()'s settings, so both give one
// order: the locale's collation with normalisation, case ignored (secondary
// strength), digit runs by value, punctuation not ignored.
Keys::Keys()
{
    QByteArray name = orderLocale().bcp47Name().toLatin1();
    name.replace('-', '_');
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        m_collator = nullptr;
        return;
    }
    ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
}

Keys::~Keys()
{
    if (m_collator)
        ucol_close(m_collator);
}

void Keys::append(QStringView name, std::string& out)
{
    const auto* text = reinterpret_cast<const UChar*>(name.utf16());
    const auto length = int32_t(name.size());
    if (!m_collator) {
        // Without a collation the code units themselves, high byte first.
        for (const QChar c : name) {
            out += char(c.unicode() >> 8);
            out += char(c.unicode() & 0xff);
        }
        return;
    }
    const size_t at = out.size();
    // Most keys fit in a few bytes a character; a longer one is asked for again.
    size_t room = size_t(name.size()) * 4 + 16;
    for (;;) {
        out.resize(at + room);
        const int32_t needed =
            ucol_getSortKey(m_collator, text, length, reinterpret_cast<uint8_t*>(out.data() + at), int32_t(room));
        if (needed <= int32_t(room)) {
            // The key's closing zero byte is left out: keys are kept with their length.
            out.resize(at + size_t(std::max(needed - 1, 0)));
            return;
        }
        room = size_t(needed);
    }
}

} // namespace NameOrder
