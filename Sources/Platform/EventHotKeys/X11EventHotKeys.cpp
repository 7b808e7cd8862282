#include "X11EventHotKeys.h"

#include "X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <iterator>
#include <set>

namespace {

// The connections of the hot keys, whose loss the program survives.
std::set<Display*>& ownConnections()
{
    static std::set<Display*> connections;
    return connections;
}

XIOErrorHandler previousIOError = nullptr;

// Xlib's default handler of a lost connection ends the process before the
// connection's own exit handler is asked; for the hot keys' connections it returns,
// so their exit handler only notes the loss. Other connections keep the old handler.
int ioError(Display* display)
{
    if (ownConnections().count(display))
        return 0;
    return previousIOError ? previousIOError(display) : 0;
}

struct KeyRow {
    quint32 keyCode;
    KeySym symbol;
};

// The keyboard positions the callers use, by the virtual key codes of the desktop
// the program was written for. Any other key code is refused rather than guessed.
constexpr KeyRow keys[] = {
    {8, XK_c},  {9, XK_v},      {32, XK_u},   {34, XK_i},     {36, XK_Return}, {37, XK_l},     {38, XK_j},
    {40, XK_k}, {49, XK_space}, {118, XK_F4}, {123, XK_Left}, {124, XK_Right}, {125, XK_Down}, {126, XK_Up},
};

} // namespace

X11EventHotKeys::X11EventHotKeys(QByteArray displayName)
    : m_name(std::move(displayName))
{
}

X11EventHotKeys::~X11EventHotKeys()
{
    // Closing the connection releases every grab it holds. It stays one of ours
    // until it is closed: closing flushes what is pending, and a server that went
    // away unnoticed meets the flush.
    if (m_display) {
        XCloseDisplay(m_display);
        ownConnections().erase(m_display);
    }
}

unsigned long X11EventHotKeys::keySymbol(quint32 keyCode)
{
    for (const KeyRow& row : keys) {
        if (row.keyCode == keyCode)
            return row.symbol;
    }
    return 0;
}

bool X11EventHotKeys::installHandler(Pressed pressed)
{
    m_pressed = std::move(pressed);
    return true;
}

bool X11EventHotKeys::connectServer()
{
    if (m_display && m_lost)
        disconnectServer();
    if (m_display)
        return true;
    if (m_name.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    m_display = XOpenDisplay(m_name.isEmpty() ? nullptr : m_name.constData());
    if (!m_display)
        return false;
    m_lost = false;
    // A server that goes away must not end the program, which is Xlib's default.
    static const XIOErrorHandler installed = [] { return previousIOError = XSetIOErrorHandler(&ioError); }();
    Q_UNUSED(installed);
    ownConnections().insert(m_display);
    XSetIOErrorExitHandler(m_display, &X11EventHotKeys::connectionLost, this);
    // Held keys then repeat as presses alone, which tells a repeat from a new press.
    Bool detectable = False;
    m_repeatDetectable = XkbSetDetectableAutoRepeat(m_display, True, &detectable) && detectable;
    readModifierMasks();
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11EventHotKeys::drain);
    // Replies read by other requests can leave events in Xlib's queue without the
    // socket becoming readable again; they are handled before the thread sleeps.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        m_beforeSleep = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_display && !m_lost && XEventsQueued(m_display, QueuedAlready) > 0)
                drain();
        });
    }
    return true;
}

void X11EventHotKeys::connectionLost(_XDisplay*, void* self)
{
    static_cast<X11EventHotKeys*>(self)->m_lost = true;
}

void X11EventHotKeys::disconnectServer()
{
    m_notifier.reset();
    disconnect(m_beforeSleep);
    // A lost connection sends nothing more; closing it only frees what it holds.
    XCloseDisplay(m_display);
    ownConnections().erase(m_display);
    m_display = nullptr;
    m_grabs.clear();
    m_held.clear();
}

void X11EventHotKeys::readModifierMasks()
{
    // The usual places, for a keyboard map that names none of these keys.
    m_alt = Mod1Mask;
    m_numLock = Mod2Mask;
    m_super = Mod4Mask;
    XModifierKeymap* map = XGetModifierMapping(m_display);
    if (!map)
        return;
    bool altSeen = false, superSeen = false, numLockSeen = false;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
            if (!code)
                continue;
            const KeySym symbol = XkbKeycodeToKeysym(m_display, code, 0, 0);
            const unsigned mask = 1u << modifier;
            if (!altSeen && (symbol == XK_Alt_L || symbol == XK_Alt_R)) {
                m_alt = mask;
                altSeen = true;
            } else if (!superSeen && (symbol == XK_Super_L || symbol == XK_Super_R)) {
                m_super = mask;
                superSeen = true;
            } else if (!numLockSeen && symbol == XK_Num_Lock) {
                m_numLock = mask;
                numLockSeen = true;
            }
        }
    }
    XFreeModifiermap(map);
}

std::optional<unsigned> X11EventHotKeys::xMask(quint32 modifiers) const
{
    using namespace EventHotKeys;
    if (modifiers & ~(command | shift | option | control))
        return std::nullopt;
    unsigned mask = 0;
    if (modifiers & command)
        mask |= m_super;
    if (modifiers & shift)
        mask |= ShiftMask;
    if (modifiers & option)
        mask |= m_alt;
    if (modifiers & control)
        mask |= ControlMask;
    return mask;
}

void X11EventHotKeys::grabVariants(unsigned keycode, unsigned mask, bool grab)
{
    const Window root = DefaultRootWindow(m_display);
    for (const unsigned locks : {0u, unsigned(LockMask), m_numLock, LockMask | m_numLock}) {
        if (grab)
            XGrabKey(m_display, int(keycode), mask | locks, root, False, GrabModeAsync, GrabModeAsync);
        else
            XUngrabKey(m_display, int(keycode), mask | locks, root);
    }
}

std::optional<EventHotKeys::Ref> X11EventHotKeys::registerHotKey(quint32 keyCode, quint32 modifiers,
                                                                 EventHotKeys::HotKeyID id)
{
    const KeySym symbol = keySymbol(keyCode);
    if (!symbol || !connectServer())
        return std::nullopt;
    const auto mask = xMask(modifiers);
    const KeyCode keycode = XKeysymToKeycode(m_display, symbol);
    if (!mask || !keycode)
        return std::nullopt;
    // One registration per combination, as the desktop the program was written for
    // refuses a second one of the same application.
    for (const auto& [ref, grab] : m_grabs) {
        if (grab.keycode == keycode && grab.mask == *mask)
            return std::nullopt;
    }
    {
        X11Connection::ErrorTrap trap(m_display);
        grabVariants(keycode, *mask, true);
        // Another client holding any variant answers BadAccess: the combination is
        // taken, and the variants this call did get are let go again.
        if (trap.failed()) {
            grabVariants(keycode, *mask, false);
            return std::nullopt;
        }
    }
    // A server that went away meanwhile holds no grab.
    if (m_lost) {
        disconnectServer();
        return std::nullopt;
    }
    const EventHotKeys::Ref ref{m_nextRef++};
    m_grabs.emplace(ref.value, Grab{keycode, *mask, id});
    return ref;
}

void X11EventHotKeys::unregisterHotKey(EventHotKeys::Ref ref)
{
    const auto it = m_grabs.find(ref.value);
    if (it == m_grabs.end() || !m_display || m_lost)
        return;
    grabVariants(it->second.keycode, it->second.mask, false);
    XFlush(m_display);
    m_grabs.erase(it);
}

void X11EventHotKeys::drain()
{
    while (m_display && !m_lost && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        handle(event);
    }
    if (m_lost)
        disconnectServer();
}

void X11EventHotKeys::handle(XEvent& event)
{
    if (event.type == KeyRelease) {
        // Without detectable auto-repeat a held key repeats as a release and a press
        // with the same time stamp; both are dropped and the key stays held. Where the
        // server tells repeats apart, a release is always a release: a quick second
        // press can share the millisecond of the release before it.
        if (!m_repeatDetectable && XEventsQueued(m_display, QueuedAfterReading) > 0) {
            XEvent next;
            XPeekEvent(m_display, &next);
            if (next.type == KeyPress && next.xkey.keycode == event.xkey.keycode && next.xkey.time == event.xkey.time) {
                XNextEvent(m_display, &next);
                return;
            }
        }
        m_held.erase(event.xkey.keycode);
        return;
    }
    if (event.type != KeyPress || !m_held.insert(event.xkey.keycode).second)
        return;
    const unsigned state = event.xkey.state & (ShiftMask | ControlMask | m_alt | m_super);
    for (const auto& [ref, grab] : m_grabs) {
        if (grab.keycode == event.xkey.keycode && grab.mask == state) {
            // The handler may register or unregister hot keys; the id is copied first.
            const EventHotKeys::HotKeyID id = grab.id;
            if (m_pressed)
                m_pressed(id);
            return;
        }
    }
}

namespace EventHotKeys {

System& x11()
{
    // Kept for the whole run: the grabs end with the process.
    static auto* system = new X11EventHotKeys;
    return *system;
}

} // namespace EventHotKeys
