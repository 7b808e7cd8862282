#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One launchd job property list found by the startup scan. Its identity is the path
// of its property list, so two files with the same label are two items.
struct LaunchItem {
    // Which launch folder the file was found in, and so which launchd domain serves it.
    enum class Scope { user, global, system };

    QString plist; // the property-list file on this machine
    QString label;
    std::optional<QString> program; // as written in the property list
    Scope scope = Scope::user;
    bool running = false;
    bool disabled = false;
    std::optional<QString> signer;   // subject of the program's signing certificate
    std::optional<QString> ownerApp; // the application bundle the job belongs to
    QStringList warnings;
    // A service of systemd rather than a launchd job: `plist` is its unit file,
    // `label` the unit's name, and systemd, not launchctl, starts and stops it.
    bool unit = false;

    bool operator==(const LaunchItem&) const = default;

    static QString rawValue(Scope scope);
};

// One enabled system extension; its identity is its bundle identifier. On this
// system the counterpart is a third-party kernel module: its name stands in for
// the identifier, and it has no host application.
struct SystemExtensionInfo {
    QString bundleID;
    QString name;
    QString state;
    std::optional<QString> hostApp; // the application that contains it
    bool kernelModule = false;
    QString file{};    // a module's file; empty when not known
    QString version{}; // a module's version; empty when it declares none
    QString signer{};  // who signed a module; empty when unsigned or not known

    bool operator==(const SystemExtensionInfo&) const = default;
};

// A login item as System Events lists it, and the autostart entry behind it
// (empty when it is not known).
struct LoginItemEntry {
    QString name;
    QString path;
    QString file;

    bool operator==(const LoginItemEntry&) const = default;
};
