#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Stand-in for opening a pane of the system's settings application. This desktop
// has no such panes, so every request is recorded (for the diagnostics and the
// tests) and handed to the installed presenter, which shows the user what to
// turn on. Main thread.
namespace SettingsPanes {

// The URL the settings application would be asked to open.
QString securityPaneURL(const QString& anchor);
constexpr auto notificationsURL = "x-apple.systempreferences:com.apple.Notifications-Settings.extension";

void open(const QString& url);
QStringList opened();
void clear();

// Called with each opened URL; returns false when it could not show the request
// (its view is gone), and the fallback presenter shows it instead. Replaces the
// previous presenter.
void setPresenter(std::function<bool(const QString& url)> presenter);
// Shows a request that no presenter took (the main window installs one).
void setFallbackPresenter(std::function<void(const QString& url)> presenter);

} // namespace SettingsPanes
