#pragma once

#include <QString>

#include <optional>

// The session around this program: which application is in front, which window is
// active, bringing a window back to the front and typing the paste keystroke into
// it. Windows are the X server's window ids; 0 is none. Main thread only.
namespace Workspace {

struct App {
    // The application's identifier (its desktop-entry id, else its window class).
    QString identifier;
    // The name the user knows it by in the interface language; may be empty.
    QString name;
};

class System {
public:
    virtual ~System() = default;
    // The application owning the active window; absent when no window is active.
    virtual std::optional<App> frontmostApp() = 0;
    virtual quint64 activeWindow() = 0;
    // Asks for the window to become active; the answer may come later.
    virtual void activate(quint64 window) = 0;
    // The session lets this program type into other applications' windows.
    virtual bool trusted() = 0;
    // The paste keystroke (Control+V) to whatever window has the keyboard.
    virtual void postPaste() = 0;
    // Keeps a window of ours on every desktop.
    virtual void keepOnAllDesktops(quint64 window) = 0;
};

// The session of the X server the program's own X connection reaches.
System& x11();

} // namespace Workspace
