#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string_view>

class QUrl;

// A path is the file system's bytes, and a name need not be UTF-8: older archives
// and Windows disks leave GBK and Latin-1 names behind. Decoding such a name the
// usual way replaces each bad byte with U+FFFD, and encoding that again names
// another file ("caf\xE9.bin" becomes "caf\xEF\xBF\xBD.bin"), or none.
//
// So a path read from the file system is decoded here: valid UTF-8 as usual, and
// each byte of an invalid sequence as the lone surrogate U+DC00 + byte, which no
// valid UTF-8 decodes to. Encoding turns those back into their bytes, so a name
// goes from walk to action unchanged. Every path that reaches a system call is
// encoded here, never with QFile::encodeName or toLocal8Bit, and never through a
// Qt file class, which would encode it the lossy way. A name is shown through
// OutsideText, which writes each such byte as "\xE9".
namespace PathBytes {

QString decode(std::string_view bytes);
inline QString decode(const QByteArray& bytes)
{
    return decode(std::string_view(bytes.constData(), size_t(bytes.size())));
}
inline QString decode(const char* bytes)
{
    return decode(std::string_view(bytes));
}

QByteArray encode(QStringView path);

// The byte a character stands for when decoding made it from an invalid byte, else -1.
inline int escapedByte(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF ? int(c - 0xDC00) : -1;
}

// True when the text holds a byte that is not UTF-8 (a character from escapedByte).
bool hasEscapedBytes(QStringView text);

// The local path a file URL names, by its bytes; empty when the URL names no local
// file. QUrl::toLocalFile decodes the escapes as UTF-8 and turns a byte that is not
// ("%E9" of a Latin-1 name, as file managers write it) into U+FFFD.
QString fromFileUrl(const QUrl& url);

} // namespace PathBytes
