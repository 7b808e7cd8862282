#pragma once

#include "CleanItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string_view>

// Files with identical content under a list of folders, one group per set of
// identical files; the earliest-created copy of each group is kept, the others are
// preselected.
namespace DuplicateScanner {

// Files up to this size are compared by their head digest alone.
constexpr qint64 headBytes = 65536;

// Where a file's creation date comes from (tests replace it: birth times cannot be set).
using DateSource = std::function<std::optional<QDateTime>(const QString& path)>;

QList<CleanItem> scan(const QStringList& roots, qint64 minSize, const std::function<void(const QString&)>& report);
QList<CleanItem> scan(const QStringList& roots, qint64 minSize, const std::function<void(const QString&)>& report,
                      const DateSource& creationDate);

// Titles groups of copies again from the members left after some went to the Trash
// (ScanModel::Retitle): a group's number stays, the count and the space to free are
// those of the members left. When the kept copy is among those gone, the first member
// left is kept in its place. A group whose title this scanner did not make is left as
// it is.
void retitle(const QList<QList<CleanItem*>>& groups);

// Calls fn with the path of every file a scan of these roots compares, in walk order:
// the skip rules applied, a file reached again by another path named again. Lets a
// check compare the groups with another tool's over the same files.
void forEachConsidered(const QStringList& roots, qint64 minSize, const std::function<void(std::string_view path)>& fn);

// SHA-256 of the file's bytes, of the first `limit` bytes when given; absent when the
// file cannot be opened or a read fails. The scan itself also leaves out a file that
// ends before the size it was listed with: a partial digest must match nothing.
std::optional<QByteArray> sha256(const QString& path, std::optional<qint64> limit = std::nullopt);

} // namespace DuplicateScanner
