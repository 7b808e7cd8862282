#pragma once

#include <QString>

#include <functional>
#include <optional>

// Power-management assertions: a named request that keeps the computer from
// sleeping while the user is idle, held until it is released. Main thread only.
namespace PowerAssertions {

enum class Type {
    preventUserIdleDisplaySleep, // the display stays on, and with it the computer
    preventUserIdleSystemSleep,  // the computer stays awake; the display may turn off
};

// The type's name as the system lists it ("PreventUserIdleDisplaySleep").
QString typeName(Type type);

class System {
public:
    // The assertion's id, or nothing when the system refused it.
    using Created = std::function<void(std::optional<quint32>)>;

    virtual ~System() = default;
    // Asks for an assertion; `created` runs on the main thread once the system has
    // answered, which may be before create() returns.
    virtual void create(Type type, const QString& name, const QString& reason, Created created) = 0;
    // Safe for an id that is not held.
    virtual void release(quint32 id) = 0;
    // False when no service of this machine could hold an assertion of the type, so
    // the controls that ask for one can say so instead of doing nothing. Asks the
    // bus, briefly; main thread.
    virtual bool available(Type type) = 0;
};

// The desktop's own idle inhibitors (D-Bus), created on first use.
System& desktop();

} // namespace PowerAssertions
