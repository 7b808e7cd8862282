#pragma once

#include <QString>

// One entry of a phone folder as the phone lists it.
struct AndroidFile {
    QString name;
    bool isDir = false; // folders and symbolic links
    qint64 size = 0;
    QString date; // "2024-05-01 12:30", as the phone prints it

    const QString& id() const { return name; }
    friend bool operator==(const AndroidFile&, const AndroidFile&) = default;
};

// A folder worth a shortcut on this phone (camera, screenshots, downloads, …).
struct AndroidShortcut {
    QString title;
    QString path;
    friend bool operator==(const AndroidShortcut&, const AndroidShortcut&) = default;
};
