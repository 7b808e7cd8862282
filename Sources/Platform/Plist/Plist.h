#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Property lists (XML or binary) as QVariant trees: bool, qint64, double, QString,
// QByteArray, QDateTime (UTC), QVariantList and QVariantMap. Input is untrusted:
// sizes and nesting are bounded, and anything malformed reads as absent.
namespace Plist {

constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

enum class Format { Binary, Xml };

std::optional<QVariant> parse(const QByteArray& bytes);
std::optional<QVariant> readFile(const QString& path, qint64 maxBytes = maxFileBytes);

// A file's top-level dictionary; absent when the file is missing, malformed or not a dictionary.
std::optional<QVariantMap> readDictionary(const QString& path);

QByteArray serialize(const QVariant& value, Format format = Format::Binary);

// Writes atomically (a temporary file renamed over the target), creating missing folders.
bool writeFile(const QString& path, const QVariant& value, Format format = Format::Binary);

} // namespace Plist
