#pragma once

#include <QObject>

// The system-wide light or dark appearance: the global domain's
// "AppleInterfaceStyle", "Dark" for the dark appearance and absent for the light
// one, which is the running desktop's own colour preference where it has one
// (DesktopPreferences) and the emulated domain elsewhere. Any thread.
namespace SystemAppearance {

constexpr auto styleKey = "AppleInterfaceStyle";

bool dark();
// False when the desktop did not take the change.
bool setDark(bool dark);

// Emits changed() after every switch made through setDark, from the thread that
// made it; the emulated domain's readers also hear its own change signal.
class Notifier : public QObject {
    Q_OBJECT
public:
    static Notifier& shared();
signals:
    void changed();
};

} // namespace SystemAppearance
