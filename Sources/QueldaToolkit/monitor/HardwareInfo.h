#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The machine's hardware and system report of the hardware page: the model name and
// titled sections of key–value rows (processor and memory, graphics and displays,
// storage, system), built from the system profiler's JSON report, the system's
// version and build, the installed memory and the uptime. Building runs two tools,
// so callers build it off the main thread. All texts are finished display texts.
struct HardwareInfo {
    struct Row {
        QString key;
        QString value;
        bool operator==(const Row&) const = default;
    };
    struct Section {
        QString title;
        QString icon;
        QList<Row> rows;
    };

    QString model;
    QList<Section> sections;

    // What the report is built from; load() gathers it from this machine.
    struct Sources {
        QByteArray profilerOutput; // system_profiler SPHardwareDataType SPDisplaysDataType SPStorageDataType -json
        QString buildVersion;      // sw_vers -buildVersion
        int major = 0, minor = 0, patch = 0; // the running system's version
        QString systemName;                  // the running system's name, the key of the version row
        qint64 physicalMemory = 0;           // bytes, when the report names none
        double uptime = 0;                   // seconds
    };

    // Runs the tools and reads the machine; slow, any thread.
    static HardwareInfo load();
    static HardwareInfo build(const Sources& sources);
    // "{0} 天 {1} 小时" from a day up, else "{0} 小时 {1} 分钟".
    static QString uptimeText(double seconds);
    // The system's uptime in seconds (/proc/uptime), 0 when unreadable.
    static double systemUptime();
};
