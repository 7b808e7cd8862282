#pragma once

#include "EventHotKeys.h"

#include <functional>
#include <optional>
#include <unordered_map>

// The one registry of the application's global hot keys. A registration takes a
// key combination and an action and hands back the system's reference, which the
// caller keeps and gives back to unregister when it lets the hot key go. Ids start
// at 1, grow by one per attempt, are never reused and never wrap: once the last id
// is taken every further registration is refused. Actions run on the main thread,
// the one thread the registry is used from.
class HotKeys {
public:
    using Action = std::function<void()>;
    using Ref = EventHotKeys::Ref;

    // The four characters "QUEL" read as one big-endian number, carried by every hot key.
    static constexpr quint32 signature = 0x5155454C;

    // The registry over the X server's hot keys, created on first use.
    static HotKeys& shared();

    explicit HotKeys(EventHotKeys::System& system, quint32 firstID = 1);

    // Absent when the system refuses the combination (the id is used up all the same).
    std::optional<Ref> registerHotKey(quint32 keyCode, quint32 modifiers, Action action);
    void unregister(Ref ref);

    bool handlerInstalled() const { return m_handler; }

private:
    void pressed(EventHotKeys::HotKeyID id);

    EventHotKeys::System& m_system;
    std::unordered_map<quint32, Action> m_actions;
    std::optional<quint32> m_nextID; // absent once every id has been given out
    bool m_handler = false;
};
