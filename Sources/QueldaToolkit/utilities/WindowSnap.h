#pragma once

#include "HotKeys.h"
#include "WindowControl.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// Window snapping: ten global hot keys, Control+Option with an arrow key, Return or
// one of C, U, I, J, K, put the focused window of the frontmost application into a
// half, a quarter, the whole usable area or the centre of the screen holding the
// window's centre. The setting `windowSnap` (true unless stored false) decides
// whether the hot keys are registered. Main thread only.
class WindowSnap {
public:
    enum class Action { left = 1, right, top, bottom, maximize, center, topLeft, topRight, bottomLeft, bottomRight };
    static constexpr std::array<Action, 10> actions = {
        Action::left,   Action::right,   Action::top,      Action::bottom,     Action::maximize,
        Action::center, Action::topLeft, Action::topRight, Action::bottomLeft, Action::bottomRight,
    };
    // Exactly the raw values 1 to 10 name an action.
    static std::optional<Action> fromRaw(int raw);
    static QString title(Action action);
    static quint32 keyCode(Action action);
    // The sign of the action's key as the key table shows it after "⌃⌥".
    static QString keySign(Action action);

    static constexpr quint32 modifiers = EventHotKeys::control | EventHotKeys::option;
    static constexpr auto settingKey = "windowSnap";
    // The setting: anything but a stored Boolean counts as on.
    static bool enabled();

    // A screen in the root window's coordinates (origin at the top left): its whole
    // area and the part left to windows by panels and docks.
    struct Screen {
        QRectF frame;
        QRectF visible;
    };
    // The screens, the primary one first.
    using Screens = std::function<QList<Screen>()>;

    static WindowSnap& shared();
    WindowSnap(HotKeys& hotKeys, WindowControl::System& windows, Screens screens);

    // Makes the registered hot keys match the setting: what the last call registered
    // is let go, then all ten are registered again when the setting is on.
    void sync();
    void perform(Action action);

    const std::vector<HotKeys::Ref>& refs() const { return m_refs; }

    // The screens of this desktop in root-window pixels, from Qt's screens.
    static QList<Screen> desktopScreens();

private:
    HotKeys& m_hotKeys;
    WindowControl::System& m_windows;
    Screens m_screens;
    std::vector<HotKeys::Ref> m_refs;
};
