#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The user's system-wide look: light, dark or automatic appearance, accent and
// highlight colour, sidebar icon size, scroll bars, and the Dock's settings. Every
// read goes to the shared preference store when it is asked and every write goes
// straight to it (the store behind `defaults` and the quick toggles), which is the
// running desktop's own setting where it has one (DesktopPreferences), so nothing
// is kept here. Main thread.
//
// The namespace is the widget kit's, which makes the application's own windows
// follow the appearance; these members are the settings it follows.
namespace SystemLook {

enum class Mode { light = 0, dark = 1, automatic = 2 };

struct Accent {
    std::optional<int> value; // AppleAccentColor; absent for multicolour
    QString name;             // localised
    QColor color;
    std::optional<QString> highlight; // AppleHighlightColor
    int id() const { return value.value_or(99); }
};

enum class Scope { global, dock };

constexpr auto dockDomain = "com.apple.dock";

Mode mode();
std::optional<int> accent();
int sidebarSize();
QString scrollBars();
const QList<Accent>& accents();

// Stores one value (an invalid QVariant removes the key).
void write(const QString& key, const QVariant& value, Scope scope);
// Tells running applications that the look changed.
void notify();
// Light and dark go through the appearance scripting; the automatic switch is
// cleared only once the script succeeded.
void setMode(Mode mode);
void setAccent(const Accent& accent);
// Stores every pair in the Dock's domain (an invalid value removes the key) and
// restarts the Dock once.
void setDock(const QList<QPair<QString, QVariant>>& values);
// A Dock value: the stored object when it has the type, else absent.
std::optional<QVariant> dockValue(const QString& key);
// Why a control of this key does nothing on the running desktop; empty where it acts.
QString unavailable(const QString& key, Scope scope);

} // namespace SystemLook
