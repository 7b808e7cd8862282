#pragma once

#include <QByteArrayView>
#include <QVariant>

#include <optional>

namespace Plist {

// The XML form, read in one pass with an explicit stack and the reader's bounds (Plist.h).
// libplist's own XML parser recurses once per level and replaces a repeated dictionary key
// by walking the dictionary, so a 1 MB file could overflow the stack or take seconds.
// XML's own rules hold: no U+0000, no entities of the document's own making.
std::optional<QVariant> parseXml(QByteArrayView bytes);

} // namespace Plist
