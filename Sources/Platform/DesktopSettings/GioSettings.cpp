/*
 * Reads, writes and resets single GSettings keys as QVariants, by schema id and key name. Each
 * get, set and reset opens a Key, which takes its schema source and backend from a Store: the
 * system's, or those useStore put in the shared TestStore. toQt and toVariant convert values on
 * the way out and in. GLib aborts the process on an unknown schema or key, so Key looks both up
 * before it makes a settings object. A set ends by reading the value back through get.
 */
#include "GioSettings.h"

#include <QFile>
#include <QMutex>
#include <QStringList>

// GIO's headers name a structure member "signals", which Qt defines as a keyword.
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <limits>

namespace GioSettings {

namespace {

// A value is outside data: texts and lists beyond these are not taken.
constexpr qsizetype maxText = 64 * 1024;
constexpr gsize maxItems = 4096;

// Shared by all threads: the fields are touched only with mutex held. source and backend are set
// and released as a pair.
struct TestStore {
    QMutex mutex;
    bool active = false;
    GSettingsSchemaSource* source = nullptr;
    GSettingsBackend* backend = nullptr;
};

TestStore& testStore()
{
    static TestStore store;
    return store;
}

// The schema source and backend in use, each with a reference of the caller's.
struct Store {
    GSettingsSchemaSource* source = nullptr;
    GSettingsBackend* backend = nullptr; // nothing: the default one

    // Takes its own references under the lock, so useStore may swap the test store while this one
    // is still in use.
    Store()
    {
        TestStore& t = testStore();
        QMutexLocker lock(&t.mutex);
        if (t.active) {
            // A test's store stands alone: a folder that did not compile is no store,
            // never the system's.
            if (t.source) {
                source = g_settings_schema_source_ref(t.source);
                backend = G_SETTINGS_BACKEND(g_object_ref(t.backend));
            }
        } else if (GSettingsSchemaSource* system = g_settings_schema_source_get_default()) {
            // The default source is borrowed, so it needs a reference to match the destructor's
            // unref. It is null where no compiled schemas are installed.
            source = g_settings_schema_source_ref(system);
        }
    }
    ~Store()
    {
        if (source)
            g_settings_schema_source_unref(source);
        if (backend)
            g_object_unref(backend);
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
};

// One open key: its schema, the settings object over it and the key's description.
struct Key {
    GSettingsSchema* schema = nullptr;
    GSettings* settings = nullptr;
    GSettingsSchemaKey* key = nullptr;

    // Sets settings last, so open() vouches for all three members. The constructor can stop
    // halfway, which is why the destructor tests each one.
    Key(const QString& schemaId, const QString& name)
    {
        Store store;
        if (!store.source)
            return;
        schema = g_settings_schema_source_lookup(store.source, schemaId.toUtf8().constData(), TRUE);
        // A relocatable schema has no path of its own and cannot be opened bare.
        if (!schema || !g_settings_schema_get_path(schema))
            return;
        const QByteArray keyName = name.toUtf8();
        if (!g_settings_schema_has_key(schema, keyName.constData()))
            return;
        key = g_settings_schema_get_key(schema, keyName.constData());
        // The null path means the schema's own, which the check above made sure of. The settings
        // object holds the backend itself, so store may go when the constructor ends.
        settings = g_settings_new_full(schema, store.backend, nullptr);
    }
    ~Key()
    {
        if (settings)
            g_object_unref(settings);
        if (key)
            g_settings_schema_key_unref(key);
        if (schema)
            g_settings_schema_unref(schema);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    bool open() const { return settings != nullptr; }
    // Needs open(), since key is null otherwise; the same holds for type().
    const char* name() const { return g_settings_schema_key_get_name(key); }
    QByteArray type() const
    {
        gchar* text = g_variant_type_dup_string(g_settings_schema_key_get_value_type(key));
        const QByteArray out(text);
        g_free(text);
        return out;
    }
};

// The integer types handled here all come out as qint64, so set has one integer type to compare.
// Other types, such as tuples, and overlong texts or lists give nothing. v stays the caller's to
// release.
std::optional<QVariant> toQt(GVariant* v)
{
    const QByteArray type = g_variant_get_type_string(v);
    if (type == "b")
        return QVariant(bool(g_variant_get_boolean(v)));
    if (type == "s") {
        gsize length = 0;
        const char* text = g_variant_get_string(v, &length);
        if (length > gsize(maxText))
            return std::nullopt;
        return QVariant(QString::fromUtf8(text, qsizetype(length)));
    }
    if (type == "d")
        return QVariant(g_variant_get_double(v));
    if (type == "y")
        return QVariant(qint64(g_variant_get_byte(v)));
    if (type == "n")
        return QVariant(qint64(g_variant_get_int16(v)));
    if (type == "q")
        return QVariant(qint64(g_variant_get_uint16(v)));
    if (type == "i")
        return QVariant(qint64(g_variant_get_int32(v)));
    if (type == "u")
        return QVariant(qint64(g_variant_get_uint32(v)));
    if (type == "x")
        return QVariant(qint64(g_variant_get_int64(v)));
    if (type == "as") {
        const gsize count = g_variant_n_children(v);
        if (count > maxItems)
            return std::nullopt;
        QStringList list;
        for (gsize i = 0; i < count; ++i) {
            GVariant* item = g_variant_get_child_value(v, i);
            gsize length = 0;
            const char* text = g_variant_get_string(item, &length);
            // An overlong item is left out alone, so the list can come back shorter than it is
            // stored.
            if (length <= gsize(maxText))
                list.append(QString::fromUtf8(text, qsizetype(length)));
            g_variant_unref(item);
        }
        return QVariant(list);
    }
    return std::nullopt;
}

// The value as a floating variant of the type, or nothing when it does not fit.
GVariant* toVariant(const QVariant& value, const QByteArray& type)
{
    // Refuses texts and Booleans first, because toLongLong would convert "12" or true. For type
    // "u", 4294967295 passes while -1 and 4294967296 give nothing.
    const auto integer = [&](qint64 low, qint64 high) -> std::optional<qint64> {
        if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Bool)
            return std::nullopt;
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok || n < low || n > high)
            return std::nullopt;
        return n;
    };
    if (type == "b")
        return value.typeId() == QMetaType::Bool ? g_variant_new_boolean(value.toBool()) : nullptr;
    if (type == "s")
        return value.typeId() == QMetaType::QString ? g_variant_new_string(value.toString().toUtf8().constData())
                                                    : nullptr;
    if (type == "d") {
        // An integer is accepted for a real, so 2 becomes 2.0.
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok && value.typeId() != QMetaType::QString && value.typeId() != QMetaType::Bool ? g_variant_new_double(d)
                                                                                               : nullptr;
    }
    if (type == "i") {
        const auto n = integer(std::numeric_limits<gint32>::min(), std::numeric_limits<gint32>::max());
        return n ? g_variant_new_int32(gint32(*n)) : nullptr;
    }
    if (type == "u") {
        const auto n = integer(0, std::numeric_limits<guint32>::max());
        return n ? g_variant_new_uint32(guint32(*n)) : nullptr;
    }
    if (type == "x") {
        const auto n = integer(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        return n ? g_variant_new_int64(*n) : nullptr;
    }
    if (type == "as") {
        if (value.typeId() != QMetaType::QStringList)
            return nullptr;
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE_STRING_ARRAY);
        for (const QString& s : value.toStringList())
            g_variant_builder_add(&builder, "s", s.toUtf8().constData());
        return g_variant_builder_end(&builder);
    }
    // Types that toQt reads but this does not build, such as "y" and "q", end here, and set then
    // returns false.
    return nullptr;
}

} // namespace

bool available()
{
    {
        TestStore& t = testStore();
        QMutexLocker lock(&t.mutex);
        if (t.active)
            return t.source != nullptr;
    }
    // The default backend is made once per process and stays.
    static const bool kept = [] {
        GSettingsBackend* backend = g_settings_backend_get_default();
        // GLib falls back to the memory backend when it has no lasting store; values there vanish
        // with the process, so it does not count.
        const bool real = backend && qstrcmp(G_OBJECT_TYPE_NAME(backend), "GMemorySettingsBackend") != 0;
        if (backend)
            g_object_unref(backend);
        return real;
    }();
    return kept;
}

// An empty key asks for the schema alone. Only schemas are consulted, so this can be true while
// available() is false.
bool has(const QString& schema, const QString& key)
{
    Store store;
    if (!store.source)
        return false;
    GSettingsSchema* s = g_settings_schema_source_lookup(store.source, schema.toUtf8().constData(), TRUE);
    if (!s)
        return false;
    const bool found =
        g_settings_schema_get_path(s) && (key.isEmpty() || g_settings_schema_has_key(s, key.toUtf8().constData()));
    g_settings_schema_unref(s);
    return found;
}

std::optional<QVariant> get(const QString& schema, const QString& key)
{
    const Key k(schema, key);
    if (!k.open())
        return std::nullopt;
    // For a key nobody has set, this yields the schema's default.
    GVariant* v = g_settings_get_value(k.settings, k.name());
    std::optional<QVariant> out = v ? toQt(v) : std::nullopt;
    if (v)
        g_variant_unref(v);
    return out;
}

// An invalid QVariant fits no type and is refused; reset is the way back to the default.
bool set(const QString& schema, const QString& key, const QVariant& value)
{
    {
        const Key k(schema, key);
        // available() locks the test store's mutex, which Key's constructor has already let go.
        if (!k.open() || !available() || !g_settings_is_writable(k.settings, k.name()))
            return false;
        GVariant* v = toVariant(value, k.type());
        if (!v)
            return false;
        // Turns the floating value into an owned reference, so it survives the calls below until
        // the unref.
        g_variant_ref_sink(v);
        // GLib treats a write outside the key's range as a programming error, so it is checked
        // first. An enumerated key has type "s", and toVariant alone would let an unknown name
        // through.
        const bool fits = g_settings_schema_key_range_check(k.key, v);
        const bool taken = fits && g_settings_set_value(k.settings, k.name(), v);
        g_variant_unref(v);
        if (!taken)
            return false;
        // Waits for the default backend's pending writes, so that the read below sees their
        // outcome.
        g_settings_sync();
    }
    // A store may take a write it then fails to save (dconf without its service):
    // only reading it back through a fresh settings object tells.
    const auto now = get(schema, key);
    if (!now)
        return false;
    // The added 1 makes values near zero comparable, as qFuzzyCompare scales its tolerance by the
    // smaller number: 0 and 1e-14 match.
    if (value.typeId() == QMetaType::Double || now->typeId() == QMetaType::Double)
        return qFuzzyCompare(1 + now->toDouble(), 1 + value.toDouble());
    // An int 24 comes back as a qint64 24, which the second test accepts by number.
    return *now == value || (now->typeId() == QMetaType::LongLong && now->toLongLong() == value.toLongLong());
}

// Drops the stored value so that the default shows again. Nothing is read back: true means the
// reset was issued.
bool reset(const QString& schema, const QString& key)
{
    const Key k(schema, key);
    if (!k.open() || !available() || !g_settings_is_writable(k.settings, k.name()))
        return false;
    g_settings_reset(k.settings, k.name());
    g_settings_sync();
    return true;
}

// Later calls use the given store; an empty schemaFolder returns them to the system's.
void useStore(const QString& schemaFolder, const QString& keyFile)
{
    TestStore& t = testStore();
    QMutexLocker lock(&t.mutex);
    // Any Store or Key still open holds its own references, so the old pair can be released here.
    if (t.source) {
        g_settings_schema_source_unref(t.source);
        g_object_unref(t.backend);
        t.source = nullptr;
        t.backend = nullptr;
    }
    t.active = !schemaFolder.isEmpty();
    if (!t.active)
        return;
    GError* error = nullptr;
    t.source =
        g_settings_schema_source_new_from_directory(QFile::encodeName(schemaFolder).constData(), nullptr, TRUE, &error);
    if (error)
        g_error_free(error);
    // active stays true after a failed load, so available() answers false.
    if (!t.source)
        return;
    // With "/" as root path and no root group, a schema at /a/b/ keeps its keys in the file's
    // group a/b.
    t.backend = g_keyfile_settings_backend_new(QFile::encodeName(keyFile).constData(), "/", nullptr);
}

} // namespace GioSettings
