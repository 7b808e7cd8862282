#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The grade of what removing a cleaning candidate costs. Compared only for equality.
enum class Risk { safe, caution, system };

// One cleaning candidate a scanner found. A plain value; its identity is its path.
struct CleanItem {
    QString url; // absolute path, fixed after creation
    QString title;
    QString detail;  // empty: the row shows the "~" form of the path
    qint64 size = 0; // bytes freed by removing it (leftovers included)
    std::optional<QDateTime> date;
    std::optional<QString> group; // absent: the group with the empty title
    QStringList related;          // further paths removed with the item
    std::optional<QString> blocked;     // present: can be neither selected nor removed
    std::optional<QString> adminReason; // present: removed through Finder as administrator
    std::optional<QString> impact;
    Risk risk = Risk::safe;
    bool preselected = false; // beside the risk: a million items are 8 bytes smaller each

    const QString& id() const { return url; }
    QString groupTitle() const { return group.value_or(QString()); }
};

Q_DECLARE_METATYPE(CleanItem)
