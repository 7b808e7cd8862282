#include "PreferenceDomain.h"

#include "DeferredWriter.h"
#include "Plist.h"
#include "Roots.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

QMutex registryMutex;

std::map<QString, std::unique_ptr<PreferenceDomain>>& registry()
{
    static std::map<QString, std::unique_ptr<PreferenceDomain>> domains;
    return domains;
}

// Foundation reads a boolean as the number 0 or 1.
bool isNumber(const QVariant& v)
{
    return Plist::isNumber(v) || v.typeId() == QMetaType::Bool;
}

// Foundation's reading of a text as a number: leading spaces, an optional sign,
// digits; anything after them is ignored.
double leadingNumber(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    qsizetype j = i;
    if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
        ++j;
    while (j < s.size() && (s[j].isDigit() || s[j] == u'.'))
        ++j;
    bool ok = false;
    const double d = s.mid(i, j - i).toDouble(&ok);
    return ok ? d : 0.0;
}

// The form a value has after a write and a re-read of the file, so comparing a new
// value with the stored one does not depend on which integer or list type it came in.
QVariant normalized(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULongLong: return QVariant(v.toLongLong());
    case QMetaType::Float: return QVariant(v.toDouble());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QVariantList out;
        for (const QVariant& item : v.toList())
            out.append(normalized(item));
        return out;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap out;
        const QVariantMap in = v.toMap();
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), normalized(it.value()));
        return out;
    }
    default: return v;
    }
}

// Where Linux keeps a program's settings.
QString configHome()
{
    const QString set = qEnvironmentVariable("XDG_CONFIG_HOME");
    return set.startsWith(u'/') ? set : Roots::inHome(QStringLiteral(".config"));
}

} // namespace

PreferenceWriteFailures& PreferenceWriteFailures::shared()
{
    static PreferenceWriteFailures* hub = [] {
        auto* h = new PreferenceWriteFailures;
        if (auto* app = QCoreApplication::instance(); app && h->thread() != app->thread())
            h->moveToThread(app->thread());
        return h;
    }();
    return *hub;
}

void PreferenceDomain::reportFailure(const QString& path, int error)
{
    // Queued: the write ran with the domain's lock held, and a page that hears of
    // the failure may well read the domain.
    PreferenceWriteFailures& hub = PreferenceWriteFailures::shared();
    QMetaObject::invokeMethod(
        &hub, [&hub, path, error] { emit hub.failed(path, error); }, Qt::QueuedConnection);
}

PreferenceDomain& PreferenceDomain::named(const QString& domain)
{
    QMutexLocker lock(&registryMutex);
    auto& map = registry();
    auto it = map.find(domain);
    if (it == map.end()) {
        auto* d = new PreferenceDomain(domain);
        if (auto* app = QCoreApplication::instance(); app && d->thread() != app->thread())
            d->moveToThread(app->thread());
        it = map.emplace(domain, std::unique_ptr<PreferenceDomain>(d)).first;
    }
    return *it->second;
}

PreferenceDomain::PreferenceDomain(const QString& name)
    : m_name(name)
{
    // Other applications' domains are read from their files by those applications
    // (the Dock after a change, the desktop's settings bridge), so they are written
    // at once; only the application's own domain waits for the pool.
    if (name == QLatin1String(Defaults::bundleIdentifier))
        m_writer = std::make_unique<DeferredWriter>();
}

PreferenceDomain::~PreferenceDomain() = default;

QString PreferenceDomain::filePath() const
{
    // An absolute suite name is a domain file of the system, inside the system root.
    if (m_name.startsWith(u'/'))
        return Roots::system(m_name + QStringLiteral(".plist"));
    // The application's own settings are kept where Linux keeps a program's, so
    // using the program gives the home no Library folder.
    if (m_name == QLatin1String(Defaults::bundleIdentifier))
        return configHome() + QStringLiteral("/QueldaToolkit/") + m_name + QStringLiteral(".plist");
    const QString file = m_name == QLatin1String(globalDomain) ? QStringLiteral(".GlobalPreferences") : m_name;
    return Roots::inHome(QStringLiteral("Library/Preferences/") + file + QStringLiteral(".plist"));
}

QString PreferenceDomain::readPath() const
{
    const QString path = filePath();
    if (m_name != QLatin1String(Defaults::bundleIdentifier))
        return path;
    // Earlier versions kept the application's settings in ~/Library/Preferences:
    // that file is read until the first change writes the settings to their place.
    const QString earlier = Roots::inHome(QStringLiteral("Library/Preferences/") + m_name + QStringLiteral(".plist"));
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT
        && lstat(QFile::encodeName(earlier).constData(), &st) == 0)
        return earlier;
    return path;
}

void PreferenceDomain::refreshLocked() const
{
    const QString path = readPath();
    // Until this domain's own changes are on disk, the file is older than they are.
    if (m_loaded && path == m_loadedPath && m_written != m_queued)
        return;
    struct stat st {};
    const bool present = stat(path.toLocal8Bit().constData(), &st) == 0;
    const qint64 stamp[3] = {present ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1,
                             present ? qint64(st.st_size) : -1, present ? qint64(st.st_ino) : -1};
    if (m_loaded && path == m_loadedPath && std::equal(stamp, stamp + 3, m_stamp))
        return;
    m_loaded = true;
    m_loadedPath = path;
    std::copy(stamp, stamp + 3, m_stamp);
    m_values.clear();
    m_exists = false;
    m_corrupt = false;
    if (!present)
        return;
    if (auto dict = Plist::readDictionary(path)) {
        m_values = *dict;
        m_exists = true;
    } else {
        m_corrupt = true;
    }
}

bool PreferenceDomain::writeNowLocked()
{
    const QString path = filePath();
    // A bad file elsewhere (the earlier place of the settings) is left as it is.
    if (m_corrupt && m_loadedPath == path) {
        const QString aside = path + QStringLiteral(".corrupt");
        QFile::remove(aside);
        if (!QFile::copy(path, aside)) {
            reportFailure(path, EIO);
            return false;
        }
        m_corrupt = false;
    }
    int error = 0;
    const bool ok = Plist::writeFile(path, m_values, Plist::Format::Binary, &error);
    m_loaded = false; // pick up the new file's stamp at the next read
    if (ok)
        refreshLocked();
    else
        reportFailure(path, error);
    return ok;
}

void PreferenceDomain::queueWriteLocked()
{
    if (!m_writer) {
        writeNowLocked();
        return;
    }
    const quint64 change = ++m_queued;
    // The bad file is copied aside by the write that replaces it; one elsewhere
    // (the earlier place of the settings) is left as it is.
    const bool keepCorrupt = std::exchange(m_corrupt, false) && m_loadedPath == filePath();
    m_exists = true;
    m_writer->submit([this, path = filePath(), values = m_values, keepCorrupt, change] {
        write(path, values, keepCorrupt, change);
    });
}

void PreferenceDomain::write(const QString& path, const QVariantMap& values, bool keepCorrupt, quint64 change)
{
    bool ok = true;
    int error = 0;
    if (keepCorrupt) {
        const QString aside = path + QStringLiteral(".corrupt");
        QFile::remove(aside);
        ok = QFile::copy(path, aside);
        error = ok ? 0 : EIO;
    }
    ok = ok && Plist::writeFile(path, values, Plist::Format::Binary, &error);
    if (!ok)
        reportFailure(path, error);
    QMutexLocker lock(&m_mutex);
    m_written = change;
    if (path != m_loadedPath)
        return;
    if (ok && m_written == m_queued) {
        // The file now holds the domain's values: its new stamp is not a change by
        // someone else.
        struct stat st {};
        if (stat(path.toLocal8Bit().constData(), &st) == 0) {
            m_stamp[0] = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            m_stamp[1] = qint64(st.st_size);
            m_stamp[2] = qint64(st.st_ino);
            m_exists = true;
        }
    } else if (!ok) {
        m_loaded = false; // the file is what it is: read it again
    }
}

void PreferenceDomain::flush()
{
    if (m_writer)
        m_writer->flush();
}

void PreferenceDomain::flushAll()
{
    std::vector<PreferenceDomain*> domains;
    {
        QMutexLocker lock(&registryMutex);
        for (const auto& [name, domain] : registry())
            domains.push_back(domain.get());
    }
    for (PreferenceDomain* domain : domains)
        domain->flush();
}

bool PreferenceDomain::exists() const
{
    QMutexLocker lock(&m_mutex);
    refreshLocked();
    return m_exists;
}

std::optional<QVariant> PreferenceDomain::object(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    refreshLocked();
    if (auto it = m_values.constFind(key); it != m_values.constEnd())
        return *it;
    if (auto it = m_registered.constFind(key); it != m_registered.constEnd())
        return *it;
    return std::nullopt;
}

QVariantMap PreferenceDomain::persistentDomain() const
{
    QMutexLocker lock(&m_mutex);
    refreshLocked();
    return m_values;
}

bool PreferenceDomain::boolValue(const QString& key) const
{
    const auto v = object(key);
    if (!v)
        return false;
    if (v->typeId() == QMetaType::QString) {
        const QString s = v->toString().trimmed();
        if (s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        return leadingNumber(s) != 0;
    }
    return isNumber(*v) && v->toDouble() != 0;
}

qint64 PreferenceDomain::integer(const QString& key) const
{
    const auto v = object(key);
    if (!v)
        return 0;
    if (v->typeId() == QMetaType::QString)
        return qint64(leadingNumber(v->toString()));
    if (v->typeId() == QMetaType::Double || v->typeId() == QMetaType::Float)
        return qint64(v->toDouble());
    return isNumber(*v) ? v->toLongLong() : 0;
}

double PreferenceDomain::real(const QString& key) const
{
    const auto v = object(key);
    if (!v)
        return 0;
    if (v->typeId() == QMetaType::QString)
        return leadingNumber(v->toString());
    return isNumber(*v) ? v->toDouble() : 0;
}

std::optional<QString> PreferenceDomain::string(const QString& key) const
{
    const auto v = object(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::QString)
        return v->toString();
    if (v->typeId() == QMetaType::Bool)
        return v->toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isNumber(*v))
        return v->toString();
    return std::nullopt;
}

std::optional<QByteArray> PreferenceDomain::data(const QString& key) const
{
    const auto v = object(key);
    if (!v || v->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v->toByteArray();
}

std::optional<QVariantList> PreferenceDomain::array(const QString& key) const
{
    const auto v = object(key);
    if (!v || (v->typeId() != QMetaType::QVariantList && v->typeId() != QMetaType::QStringList))
        return std::nullopt;
    return v->toList();
}

std::optional<QStringList> PreferenceDomain::stringArray(const QString& key) const
{
    const auto list = array(key);
    if (!list)
        return std::nullopt;
    QStringList out;
    for (const QVariant& item : *list) {
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

std::optional<QVariantMap> PreferenceDomain::dictionary(const QString& key) const
{
    const auto v = object(key);
    if (!v || v->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v->toMap();
}

bool PreferenceDomain::isBool(const QString& key) const
{
    const auto v = object(key);
    return v && v->typeId() == QMetaType::Bool;
}

void PreferenceDomain::set(const QString& key, const QVariant& raw)
{
    const QVariant value = normalized(raw);
    {
        QMutexLocker lock(&m_mutex);
        refreshLocked();
        if (auto it = m_values.constFind(key);
            it != m_values.constEnd() && *it == value && it->typeId() == value.typeId())
            return;
        m_values.insert(key, value);
        queueWriteLocked();
    }
    emit changed();
}

void PreferenceDomain::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        refreshLocked();
        if (!m_values.contains(key))
            return;
        m_values.remove(key);
        queueWriteLocked();
    }
    emit changed();
}

void PreferenceDomain::setPersistentDomain(const QVariantMap& values)
{
    {
        QMutexLocker lock(&m_mutex);
        refreshLocked();
        m_values = normalized(values).toMap();
        queueWriteLocked();
    }
    emit changed();
}

void PreferenceDomain::registerDefaults(const QVariantMap& values)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = values.begin(); it != values.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

namespace Defaults {
PreferenceDomain& standard()
{
    return PreferenceDomain::named(QString::fromLatin1(bundleIdentifier));
}
} // namespace Defaults
