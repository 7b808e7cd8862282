#pragma once

#include "EventHotKeys.h"

#include <QByteArray>
#include <QObject>

#include <map>
#include <memory>
#include <set>

class QSocketNotifier;
struct _XDisplay;
union _XEvent;

// Global hot keys as passive key grabs on the root window of an X server, over a
// connection of their own, so the presses reach this object whatever toolkit draws
// the windows. A combination is grabbed once for every state of CapsLock and
// NumLock, which X would otherwise count as modifiers. Main thread only.
class X11EventHotKeys final : public QObject, public EventHotKeys::System {
    Q_OBJECT
public:
    // The server named by `displayName`, or by $DISPLAY when it is empty. Nothing
    // connects before the first registration.
    explicit X11EventHotKeys(QByteArray displayName = {});
    ~X11EventHotKeys() override;

    bool installHandler(Pressed pressed) override;
    std::optional<EventHotKeys::Ref> registerHotKey(quint32 keyCode, quint32 modifiers,
                                                    EventHotKeys::HotKeyID id) override;
    void unregisterHotKey(EventHotKeys::Ref ref) override;

    // The X key symbol of a virtual key code, or 0 for a key code this desktop does
    // not place.
    static unsigned long keySymbol(quint32 keyCode);

private:
    struct Grab {
        unsigned keycode = 0;
        unsigned mask = 0;
        EventHotKeys::HotKeyID id;
    };

    bool connectServer();
    void readModifierMasks();
    // The X modifier mask of a modifier mask, or nothing for bits no modifier has.
    std::optional<unsigned> xMask(quint32 modifiers) const;
    void grabVariants(unsigned keycode, unsigned mask, bool grab);
    void drain();
    void handle(_XEvent& event);
    void disconnectServer();
    static void connectionLost(_XDisplay* display, void* self);

    QByteArray m_name;
    _XDisplay* m_display = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QMetaObject::Connection m_beforeSleep;
    Pressed m_pressed;
    std::map<quint64, Grab> m_grabs;
    quint64 m_nextRef = 1;
    std::set<unsigned> m_held;
    unsigned m_alt = 0;
    unsigned m_super = 0;
    unsigned m_numLock = 0;
    bool m_lost = false;
    // The server reports held keys as presses alone (no release in between).
    bool m_repeatDetectable = false;
};
