#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What support needs to know about this installation: a nine-line summary that the
// feedback upload can send along, and an archive on the Desktop with that summary,
// the launch log and the program's crash reports.
namespace Diagnostics {

// Readings that belong to models of other parts of the program. The application
// installs the system monitor's readings; until then the sensors read "n/a".
// The permissions come from the shared permissions model unless replaced here.
struct Sources {
    // Every permission kind in its declared order with the name of its status,
    // absent while the model has not tested the kind.
    std::function<QList<QPair<QString, std::optional<QString>>>()> permissions;
    // The system monitor's last readings.
    std::function<std::optional<double>()> cpuTemperature;
    std::function<std::optional<double>()> fanRPM;
};
void setSources(Sources sources);

// The nine summary lines, always all present. Main thread: it reads main-thread models.
QStringList summary();

// The user's preferred languages, most preferred first ("zh-CN", "en-US", …).
QStringList preferredLanguages();

// "2024-05-01T08-30-05" for 08:30:05 UTC on 1 May 2024.
QString timestamp(const QDateTime& now);
// "QueldaToolkit-diagnostics-" + timestamp.
QString folderName(const QDateTime& now);

struct ExportResult {
    QString archivePath;  // <the user's Desktop>/<folder name>.zip
    bool written = false; // the archive tool finished and the archive is there
};

// Packs the summary, the launch log and the crash reports into the archive on the
// Desktop, through a private temporary folder that is removed afterwards. Blocks
// while the archive tool runs; may be called from any thread.
ExportResult writeArchive(const QStringList& summaryLines, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace Diagnostics
