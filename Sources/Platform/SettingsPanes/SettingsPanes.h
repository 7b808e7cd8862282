#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Stand-in for opening a pane of the system's settings application. Each address
// the program opens stands for one setting, and the running desktop's own settings
// application opens its page for it: `gnome-control-center <panel>` on GNOME,
// `systemsettings <module>` on KDE Plasma, the XFCE settings dialog of that kind
// (the table is in SettingsPanes.cpp). The desktop is the session's
// $XDG_CURRENT_DESKTOP; its settings program must be installed.
//
// Where the desktop has no page for a setting, a request is handed to the
// installed presenter, which shows the user what the request was about. Every
// request is recorded (for the diagnostics and the tests). Main thread.
namespace SettingsPanes {

// The URL the settings application would be asked to open.
QString securityPaneURL(const QString& anchor);
constexpr auto notificationsURL = "x-apple.systempreferences:com.apple.Notifications-Settings.extension";

// The name of the setting an address stands for, as a Chinese text of the
// interface (to be looked up with L); empty for an address the table lacks.
QString settingName(const QString& url);

// The command line that opens the page of `url` on this session's desktop: the
// program's path, then its arguments. Absent when the desktop has no such page or
// its settings program is not installed.
std::optional<QStringList> command(const QString& url);

void open(const QString& url);
QStringList opened();
void clear();

// Called with each opened URL the desktop has no page for; returns false when it
// could not show the request (its view is gone), and the fallback presenter shows
// it instead. Replaces the previous presenter.
void setPresenter(std::function<bool(const QString& url)> presenter);
// Shows a request that no presenter took (the main window installs one).
void setFallbackPresenter(std::function<void(const QString& url)> presenter);

} // namespace SettingsPanes
