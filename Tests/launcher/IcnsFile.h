#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <utility>

// An ICNS file holding each image as PNG under its four-letter type ("ic07" is
// 128 px, "ic08" 256 px, …), in the order given.
QByteArray icnsFile(const QList<std::pair<QByteArray, QImage>>& images);
