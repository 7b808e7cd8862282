#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// The system's global hot keys: key combinations that reach this application while
// any application is frontmost. A registration names a combination by the virtual
// key code and modifier mask of the desktop the program was written for; a press
// comes back as the id the combination was registered with. Main thread only.
namespace EventHotKeys {

// The modifier masks callers combine.
constexpr quint32 command = 0x100;
constexpr quint32 shift = 0x200;
constexpr quint32 option = 0x800;
constexpr quint32 control = 0x1000;

// The identity a hot key carries: the application's four-character signature and
// the caller's id.
struct HotKeyID {
    quint32 signature = 0;
    quint32 id = 0;
};

// A registered hot key, as the system hands it out; never 0.
struct Ref {
    quint64 value = 0;
    friend bool operator==(Ref, Ref) = default;
};

class System {
public:
    using Pressed = std::function<void(HotKeyID)>;

    virtual ~System() = default;
    // Installs the one handler of hot-key presses; false when it could not be installed.
    virtual bool installHandler(Pressed pressed) = 0;
    // Absent when the system refuses the combination.
    virtual std::optional<Ref> registerHotKey(quint32 keyCode, quint32 modifiers, HotKeyID id) = 0;
    virtual void unregisterHotKey(Ref ref) = 0;
};

// The hot keys of the X server named by $DISPLAY, created on first use.
System& x11();

} // namespace EventHotKeys
