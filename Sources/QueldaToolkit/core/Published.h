#pragma once

// The setter of a published property: stores the value and emits the property's
// change signal, but only when the value really changes, so observers never redraw
// for an assignment that changed nothing.
template <typename Owner, typename T, typename Signal>
void publish(Owner* owner, T& field, const T& value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    emit(owner->*changed)();
}
