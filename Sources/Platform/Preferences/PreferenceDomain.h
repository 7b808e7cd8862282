#pragma once

#include <QMutex>
#include <QObject>
#include <QVariant>

#include <memory>
#include <optional>

// One preference domain ("com.apple.dock", the application's own, the global
// domain) kept as a property-list file under ~/Library/Preferences (the
// application's own under the Linux settings folder, see filePath()); a name that is
// an absolute path ("/Library/Preferences/com.apple.loginwindow") is that file, with
// ".plist" added, inside the system root. There is one
// shared object per domain, so every part of the program that reads or writes a
// domain sees the same values. Reads and writes may come from any thread.
//
// A file that cannot be parsed reads as an empty domain; before the first write
// replaces it, the bad file is copied aside to "<file>.corrupt".
//
// A change takes effect for every reader at once. Other applications' domains are
// written at once, since those applications read the files; the application's own
// is written on the thread pool, since writing syncs the file to disk, which can
// take a tenth of a second and more, and its changes come from the pages on the
// main thread. Changes that come while a write runs are written together after it,
// and until the last is on disk the domain's own values stand over the file's.
// flushAll() writes what waits on the calling thread; the program calls it before
// it ends, so a change is as durable as it was when written at once.
//
// A file is replaced whole or not at all. A write that fails (a full disk) leaves
// the file as it was; the domain then reads it again, so its values are what is on
// disk, and PreferenceWriteFailures says so.
class DeferredWriter;

// Where every domain tells that a change did not reach its file. Lives on the main
// thread and says so there, whichever thread wrote.
class PreferenceWriteFailures : public QObject {
    Q_OBJECT
public:
    static PreferenceWriteFailures& shared();

signals:
    // The domain's file `path` kept what it had; `error` is the errno of the failed step.
    void failed(const QString& path, int error);
};

class PreferenceDomain : public QObject {
    Q_OBJECT
public:
    static constexpr auto globalDomain = "NSGlobalDomain";

    // The shared object of a domain, created on first use.
    static PreferenceDomain& named(const QString& domain);
    ~PreferenceDomain() override;

    QString name() const { return m_name; }
    // The file the domain is written to. The application's own domain is
    // $XDG_CONFIG_HOME/QueldaToolkit/com.quelda.toolkit.plist (~/.config by default).
    QString filePath() const;

    // True when the domain's file exists and parsed as a dictionary.
    bool exists() const;

    // The stored object, else the registered default, else absent.
    std::optional<QVariant> object(const QString& key) const;
    // The stored values only (the persistent domain), without registered defaults.
    QVariantMap persistentDomain() const;

    // Foundation-style coercing reads.
    bool boolValue(const QString& key) const;
    qint64 integer(const QString& key) const;
    double real(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;
    std::optional<QStringList> stringArray(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;
    // True when the stored (or registered) object is a Boolean, not a number.
    bool isBool(const QString& key) const;

    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Replaces the whole persistent domain.
    void setPersistentDomain(const QVariantMap& values);

    // The registration domain: values read when the key is not stored.
    void registerDefaults(const QVariantMap& values);

    // Writes this domain's changes that wait, after a write in progress; any thread.
    void flush();
    // The same for every domain.
    static void flushAll();

signals:
    // Emitted after every change of a stored value, from the thread that made it.
    void changed();

private:
    explicit PreferenceDomain(const QString& name);
    // The file read: filePath(), or for the application's own domain the earlier
    // place of its settings while only that holds them.
    QString readPath() const;
    void refreshLocked() const;
    // Writes the values as they are now: at once, or by handing them to the writer.
    void queueWriteLocked();
    bool writeNowLocked();
    static void reportFailure(const QString& path, int error);
    void write(const QString& path, const QVariantMap& values, bool keepCorrupt, quint64 change);

    QString m_name;
    mutable QMutex m_mutex;
    mutable QVariantMap m_values;
    mutable bool m_loaded = false;
    mutable bool m_exists = false;
    mutable bool m_corrupt = false;
    mutable QString m_loadedPath;
    mutable qint64 m_stamp[3] = {-1, -1, -1};
    QVariantMap m_registered;
    // Changes handed to the writer, and the last of them it finished.
    quint64 m_queued = 0;
    quint64 m_written = 0;
    std::unique_ptr<DeferredWriter> m_writer; // the application's own domain only
};

// The application's own domain (bundle identifier com.quelda.toolkit).
namespace Defaults {
constexpr auto bundleIdentifier = "com.quelda.toolkit";
PreferenceDomain& standard();
} // namespace Defaults
