#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Property lists (XML or binary) as QVariant trees: bool, qint64, double, QString,
// QByteArray, QDateTime (UTC), QVariantList and QVariantMap. Input is untrusted: what
// reading builds is bounded in depth, objects and bytes (a binary file is measured before
// libplist parses it, XML is read by a bounded reader of our own), so any input up to
// 1 MB is read or refused within 100 ms and 64 MB; anything malformed or past a bound
// reads as absent.
namespace Plist {

constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
// Nesting levels below the top object.
constexpr int maxDepth = 128;
// Values and dictionary keys, a shared object counted at every place that names it.
constexpr qint64 maxObjects = 50'000;
// String and data bytes built beyond twice the input's own size (which unshared
// contents never pass), so shared references cannot multiply them.
constexpr qint64 maxExpandedBytes = 8 * 1024 * 1024;

enum class Format { Binary, Xml };

std::optional<QVariant> parse(const QByteArray& bytes);
// Reads regular files only (a FIFO or device never blocks or floods the reader).
std::optional<QVariant> readFile(const QString& path, qint64 maxBytes = maxFileBytes);

// A file's top-level dictionary; absent when the file is missing, malformed or not a dictionary.
std::optional<QVariantMap> readDictionary(const QString& path);

QByteArray serialize(const QVariant& value, Format format = Format::Binary);

// Writes the file whole or not at all (AtomicFile), creating missing folders. On
// failure *error (when given) receives the errno, and the file is as it was.
bool writeFile(const QString& path, const QVariant& value, Format format = Format::Binary, int* error = nullptr);

// Whether a value is a number, whichever of Qt's types holds it: a tree read from a
// file has qint64 and double, one built in code may have any. isInteger takes every
// integer type, isNumber the floating-point ones too; neither takes bool or char.
bool isInteger(const QVariant& v);
bool isNumber(const QVariant& v);

} // namespace Plist
