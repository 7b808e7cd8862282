#pragma once

#include "CameraBackend.h"

#include <QDateTime>
#include <QString>

// One photo or video on the current device.
struct IPhonePhoto {
    // The file's name, "|", its size in bytes, "|", the device's key for it: two
    // files of the same name and size (the camera's counter wrapped) stay two.
    QString id;
    CameraItem file;

    static IPhonePhoto from(const CameraItem& item);

    // The file's creation date, else the item's, else the earliest date there is.
    QDateTime date() const;
    // Its type identifier says "movie", or its extension is mov or mp4.
    bool isVideo() const;
    // The file name, "" when the device gives none.
    QString name() const { return file.name.value_or(QString()); }

    friend bool operator==(const IPhonePhoto&, const IPhonePhoto&) = default;
};
