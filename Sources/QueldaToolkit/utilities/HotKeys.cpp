#include "HotKeys.h"

#include <QCoreApplication>
#include <QThread>

#include <limits>

HotKeys& HotKeys::shared()
{
    static HotKeys registry(EventHotKeys::x11());
    return registry;
}

HotKeys::HotKeys(EventHotKeys::System& system, quint32 firstID)
    : m_system(system)
    , m_nextID(firstID)
{
    Q_ASSERT(firstID >= 1);
}

std::optional<HotKeys::Ref> HotKeys::registerHotKey(quint32 keyCode, quint32 modifiers, Action action)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    // A failed installation is tried again by the next registration.
    if (!m_handler)
        m_handler = m_system.installHandler([this](EventHotKeys::HotKeyID id) { pressed(id); });
    if (!m_nextID)
        return std::nullopt;
    const quint32 id = *m_nextID;
    m_nextID = id == std::numeric_limits<quint32>::max() ? std::nullopt : std::optional(id + 1);
    const auto ref = m_system.registerHotKey(keyCode, modifiers, {signature, id});
    if (ref)
        m_actions.emplace(id, std::move(action));
    return ref;
}

void HotKeys::unregister(Ref ref)
{
    // The action stays under its id, which no live hot key carries any more.
    m_system.unregisterHotKey(ref);
}

void HotKeys::pressed(EventHotKeys::HotKeyID id)
{
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    // The action is copied out before it runs, so it may register or unregister
    // hot keys itself without disturbing this lookup.
    const auto it = m_actions.find(id.id);
    if (it == m_actions.end())
        return;
    const Action action = it->second;
    if (action)
        action();
}
