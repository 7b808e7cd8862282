#pragma once

#include <QMutex>
#include <QObject>
#include <QVariant>

#include <optional>

// One preference domain ("com.apple.dock", the application's own, the global
// domain) kept as a property-list file under ~/Library/Preferences; a name that is
// an absolute path ("/Library/Preferences/com.apple.loginwindow") is that file, with
// ".plist" added, inside the system root. There is one
// shared object per domain, so every part of the program that reads or writes a
// domain sees the same values. Reads and writes may come from any thread.
//
// A file that cannot be parsed reads as an empty domain; before the first write
// replaces it, the bad file is copied aside to "<file>.corrupt".
class PreferenceDomain : public QObject {
    Q_OBJECT
public:
    static constexpr auto globalDomain = "NSGlobalDomain";

    // The shared object of a domain, created on first use.
    static PreferenceDomain& named(const QString& domain);

    QString name() const { return m_name; }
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

signals:
    // Emitted after every change of a stored value, from the thread that made it.
    void changed();

private:
    explicit PreferenceDomain(const QString& name);
    void refreshLocked() const;
    bool writeLocked();

    QString m_name;
    mutable QMutex m_mutex;
    mutable QVariantMap m_values;
    mutable bool m_loaded = false;
    mutable bool m_exists = false;
    mutable bool m_corrupt = false;
    mutable QString m_loadedPath;
    mutable qint64 m_stamp[3] = {-1, -1, -1};
    QVariantMap m_registered;
};

// The application's own domain (bundle identifier com.quelda.toolkit).
namespace Defaults {
constexpr auto bundleIdentifier = "com.quelda.toolkit";
PreferenceDomain& standard();
} // namespace Defaults
