#pragma once

#include <QByteArrayView>

namespace Plist {

// Whether libplist may be handed these bytes of a binary property list ("bplist00"): the
// trailer, the offset table and every reachable object are well formed, nothing contains
// itself, no dictionary key holds U+0000 (libplist aborts handing such a key out), and the
// tree libplist would build stays within the reader's bounds (Plist.h). libplist recurses
// once per level and copies a shared object at every place that names it, so a file of a
// hundred bytes could otherwise exhaust the stack, the memory or the time. Decided in one
// pass that builds nothing and recurses no deeper than the depth bound.
bool binaryWithinBounds(QByteArrayView bytes);

} // namespace Plist
