#include "PathBytes.h"

#include <QByteArrayView>
#include <QUrl>

namespace PathBytes {

namespace {

// The length of the valid UTF-8 sequence at `at`, or 0 when it is not one: a
// shortest form, no surrogate, nothing above U+10FFFF.
size_t sequenceLength(std::string_view s, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // shorter forms
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > s.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

QString decode(std::string_view bytes)
{
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    if (view.isValidUtf8())
        return QString::fromUtf8(view);
    QString out;
    out.reserve(qsizetype(bytes.size()));
    size_t run = 0; // where the current run of valid sequences began
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t length = sequenceLength(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        out += QString::fromUtf8(bytes.data() + run, qsizetype(at - run));
        out += QChar(char16_t(0xDC00 + static_cast<unsigned char>(bytes[at])));
        run = ++at;
    }
    out += QString::fromUtf8(bytes.data() + run, qsizetype(at - run));
    return out;
}

bool hasEscapedBytes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The low half of a pair is a character of its own, not a byte.
        if (escapedByte(c) >= 0 && (i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode())))
            return true;
    }
    return false;
}

QByteArray encode(QStringView path)
{
    if (!hasEscapedBytes(path))
        return path.toUtf8();
    QByteArray out;
    out.reserve(path.size() * 3);
    qsizetype run = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        const int byte = escapedByte(c);
        if (byte < 0 || (i > 0 && QChar::isHighSurrogate(path[i - 1].unicode())))
            continue;
        out += path.mid(run, i - run).toUtf8();
        out += char(byte);
        run = i + 1;
    }
    out += path.mid(run).toUtf8();
    return out;
}

QString fromFileUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    // A file on another host keeps Qt's "//host/path" form.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return url.toLocalFile();
    return decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace PathBytes
