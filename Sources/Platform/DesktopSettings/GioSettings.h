#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The desktop's settings store of GNOME and its relatives, through GIO's typed
// interface: a schema is looked up before it is opened (opening a missing one
// ends the process), and values cross as Booleans, integers, reals, texts and
// lists of texts. A store that keeps nothing (GIO's memory store, chosen when no
// real one is installed) counts as no store at all. Any thread; every call opens
// and closes its own settings object.
namespace GioSettings {

// True when written values are kept somewhere the desktop reads them.
bool available();
// The schema is installed (and has the key, when one is named).
bool has(const QString& schema, const QString& key = {});
// The key's value; nothing for a missing schema or key or a value of a type that
// has no counterpart here.
std::optional<QVariant> get(const QString& schema, const QString& key);
// Writes the value converted to the key's type and waits until the store has it;
// false for a missing key, a value outside the key's choices or range, a key the
// store will not write, or a store that did not keep it.
bool set(const QString& schema, const QString& key, const QVariant& value);
// Gives the key its default back.
bool reset(const QString& schema, const QString& key);

// Tests: schemas only from this folder (compiled by glib-compile-schemas) and
// values in this key file; two empty texts go back to the system's store.
void useStore(const QString& schemaFolder, const QString& keyFile);

} // namespace GioSettings
