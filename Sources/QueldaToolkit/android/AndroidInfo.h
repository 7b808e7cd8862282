#pragma once

#include <QString>

#include <optional>

// The figures of the selected phone's overview, read by one shell command.
struct AndroidInfo {
    QString name;
    QString android;            // the release as the phone reports it ("14")
    std::optional<int> battery; // percent
    bool charging = false;
    std::optional<double> temperature; // degrees Celsius
    qint64 storageTotal = 0;           // bytes of the data partition
    qint64 storageFree = 0;
    QString resolution; // "1080x2400"
};
