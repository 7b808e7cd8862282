#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <string_view>

// Small readers of what the phone prints. The phone's answers are outside data:
// every reader here accepts anything and treats what does not fit as absent.
namespace AdbText {

// Spaces, tabs and the carriage return that old phones put at the end of each line
// when they answer through a terminal.
bool isBlank(QChar c);
QString trimBlanks(QStringView s);

// The lines of an answer, each trimmed of blanks, empty ones dropped.
QStringList trimmedLines(const QString& text);

// The words of a line: runs of characters between white space of any kind.
QStringList words(QStringView line);

// A name the phone gave that can stand for one entry of a folder: not empty, not
// "." or "..", without "/" and without NUL (which would cut an argument short).
bool isEntryName(QStringView name);

// A name as `ls -b` prints it, with its escapes undone: "\\ " a space, "\\n" and
// the other C escapes, "\\ooo" one byte in octal (so a name in any encoding
// comes back byte for byte), "\\x" any other character x. With -b a name is one
// word of printable characters: a line break in it cannot start a second row.
QString unescapeName(QStringView escaped);
// The same on the name's bytes.
QByteArray unescapeBytes(std::string_view escaped);

// A decimal integer: an optional sign and digits only.
std::optional<qint64> integer(QStringView text);

} // namespace AdbText
