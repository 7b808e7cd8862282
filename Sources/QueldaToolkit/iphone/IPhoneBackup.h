#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One device backup this computer keeps.
struct IPhoneBackup {
    QString url;                   // the backup folder
    QString device;                // the device's name, else the folder's
    QString model;                 // product name, else product type, else ""
    QString ios;                   // system version, "" when unknown
    std::optional<QDateTime> date; // last backup, else the folder's modification date
    qint64 size = 0;               // bytes the folder takes on disk

    QString id() const { return url; }
    // Model, "iOS " and version, "备份于" and the date: the parts there are, joined by " · ".
    QString detail() const;

    friend bool operator==(const IPhoneBackup&, const IPhoneBackup&) = default;
};

// A date with an abbreviated day and a short time, in the interface language.
QString shortDateTime(const QDateTime& date);
