#pragma once

#include <QString>

#include "Language.h"

// The system's byte-count formatter: adaptive units, whole kilobytes, one decimal
// for megabytes and two above, trailing zeros dropped.
namespace ByteCount {

// File style, 1000-based (disk sizes).
QString file(qint64 bytes);
// Memory style, 1024-based (RAM).
QString memory(qint64 bytes);

QString format(qint64 bytes, int base, Language::Interface language);

} // namespace ByteCount
