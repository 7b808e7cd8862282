#pragma once

#include "CleanItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Screen captures and recordings older than a chosen age, grouped by month, newest
// first, all preselected (except name-only finds that are not plainly an image or
// a video file).
namespace ScreenshotScanner {

const QStringList& namePrefixes();

// The clock and the file dates the scan reads; tests replace them.
struct Environment {
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    // A file's date: the earlier of its creation and modification dates (either
    // where the other is unknown), else absent.
    std::function<std::optional<QDateTime>(const QString& path)> fileDate;
};

QList<CleanItem> scan(int olderThanDays, const std::function<void(const QString&)>& report);
QList<CleanItem> scan(int olderThanDays, const std::function<void(const QString&)>& report, const Environment& env);

} // namespace ScreenshotScanner
