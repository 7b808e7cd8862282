#pragma once

#include <QString>
#include <QStringList>

// One application of the launcher: the bundle as the scan found it (a link is kept
// as found), its display name, category title and four search keys. Two entries are
// the same application exactly when their paths are equal.
struct LaunchApp {
    QString path;
    QString name;
    QString category;
    QStringList keys;

    const QString& id() const { return path; }
    friend bool operator==(const LaunchApp& a, const LaunchApp& b) { return a.path == b.path; }
};

// The order of the launcher's list, stored as its raw value in "launchpadSort".
enum class LaunchSort { custom = 0, name = 1, recent = 2 };
inline constexpr LaunchSort launchSorts[] = {LaunchSort::custom, LaunchSort::name, LaunchSort::recent};

// The launcher's hot-key choices, stored as their raw value in "launchpadHotKey".
// Key codes and masks are the desktop's virtual codes (EventHotKeys); Command is
// the Super key here, so the default is Shift+Super+Space.
struct LaunchHotKey {
    int raw;
    quint32 keyCode;
    quint32 modifiers;
    const char* label;
};
inline constexpr LaunchHotKey launchHotKeys[] = {
    {0, 49, 0x0800, "⌥ Space"},
    {1, 49, 0x0300, "⇧⌘ Space"},
    {2, 37, 0x0900, "⌥⌘ L"},
    {3, 118, 0, "F4"},
};
