#pragma once

#include <QCollator>

// The file manager's order of names: case-insensitive, digits compared by value,
// in the interface language (an English-speaking user's when the process has
// none, since the plain "C" locale compares code points and ignores numbers).
// A fresh collator for each caller, so threads never share one.
namespace NameOrder {

QCollator collator();

} // namespace NameOrder
