#pragma once

#include "EventHotKeys.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

// The hot keys the tests see: keeps every live registration, refuses the
// combinations a test marks as taken, and plays presses to the installed handler.
class FakeEventHotKeys final : public EventHotKeys::System {
public:
    struct Registration {
        quint32 keyCode = 0;
        quint32 modifiers = 0;
        EventHotKeys::HotKeyID id;
        EventHotKeys::Ref ref;
    };

    bool installHandler(Pressed pressed) override
    {
        ++handlerInstalls;
        if (refuseHandler)
            return false;
        m_pressed = std::move(pressed);
        return true;
    }

    std::optional<EventHotKeys::Ref> registerHotKey(quint32 keyCode, quint32 modifiers,
                                                    EventHotKeys::HotKeyID id) override
    {
        ++attempts;
        if (taken.count({keyCode, modifiers}))
            return std::nullopt;
        const EventHotKeys::Ref ref{m_nextRef++};
        m_live.push_back({keyCode, modifiers, id, ref});
        return ref;
    }

    void unregisterHotKey(EventHotKeys::Ref ref) override
    {
        std::erase_if(m_live, [ref](const Registration& r) { return r.ref == ref; });
    }

    // A press of a live combination, as the handler receives it; false when none is
    // registered or no handler is installed.
    bool press(quint32 keyCode, quint32 modifiers)
    {
        for (const Registration& r : m_live) {
            if (r.keyCode == keyCode && r.modifiers == modifiers && m_pressed) {
                const EventHotKeys::HotKeyID id = r.id;
                m_pressed(id);
                return true;
            }
        }
        return false;
    }

    // A press event carrying any id, registered or not.
    void pressID(EventHotKeys::HotKeyID id)
    {
        if (m_pressed)
            m_pressed(id);
    }

    const std::vector<Registration>& live() const { return m_live; }

    std::set<std::pair<quint32, quint32>> taken; // (key code, modifiers) refused
    bool refuseHandler = false;
    int handlerInstalls = 0;
    int attempts = 0;

private:
    Pressed m_pressed;
    std::vector<Registration> m_live;
    quint64 m_nextRef = 1;
};
