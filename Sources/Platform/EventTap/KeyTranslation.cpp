/*
 * Turns a key code and its flags into either a list of Linux keys or a desktop step, without
 * keeping state between calls. Exact combinations are tested first, and what is left is spelled
 * out key by key from the table.
 */
#include "KeyTranslation.h"

#include "TapEvent.h"

#include <linux/input-event-codes.h>

namespace KeyTranslation {

namespace {

struct Key {
    std::int64_t code;
    int evdev;
};

// The key codes of the desktop the profiles were written for, for the keys the
// program posts.
constexpr Key keys[] = {
    {30, KEY_RIGHTBRACE},
    {33, KEY_LEFTBRACE},
    {123, KEY_LEFT},
    {124, KEY_RIGHT},
};

constexpr std::uint64_t modifierMask =
    TapEvent::shiftFlag | TapEvent::controlFlag | TapEvent::optionFlag | TapEvent::commandFlag;

} // namespace

Meaning translate(std::int64_t keycode, std::uint64_t flags)
{
    // Other flag bits are dropped first, so they cannot spoil the exact comparisons. An extra
    // modifier does: Command and Shift with 33 gives KEY_LEFTMETA, KEY_LEFTSHIFT, KEY_LEFTBRACE.
    const std::uint64_t modifiers = flags & modifierMask;
    if (modifiers == TapEvent::commandFlag && keycode == 33)
        return {Meaning::Kind::keys, {KEY_BACK}, 0};
    if (modifiers == TapEvent::commandFlag && keycode == 30)
        return {Meaning::Kind::keys, {KEY_FORWARD}, 0};
    if (modifiers == TapEvent::controlFlag && (keycode == 123 || keycode == 124))
        return {Meaning::Kind::desktop, {}, keycode == 123 ? -1 : 1};

    // Zero is KEY_RESERVED, not a real key, so it can stand for "not found".
    int evdev = 0;
    for (const Key& k : keys) {
        if (k.code == keycode)
            evdev = k.evdev;
    }
    if (!evdev)
        return {};
    Meaning m{Meaning::Kind::keys, {}, 0};
    if (modifiers & TapEvent::commandFlag)
        m.keys.push_back(KEY_LEFTMETA);
    if (modifiers & TapEvent::controlFlag)
        m.keys.push_back(KEY_LEFTCTRL);
    if (modifiers & TapEvent::optionFlag)
        m.keys.push_back(KEY_LEFTALT);
    if (modifiers & TapEvent::shiftFlag)
        m.keys.push_back(KEY_LEFTSHIFT);
    m.keys.push_back(evdev);
    return m;
}

const std::vector<int>& keysUsed()
{
    // Must list every key translate() can return, since the kernel ignores keys a device did not
    // declare.
    static const std::vector<int> used{KEY_BACK,      KEY_FORWARD,    KEY_LEFTMETA,  KEY_LEFTCTRL, KEY_LEFTALT,
                                       KEY_LEFTSHIFT, KEY_RIGHTBRACE, KEY_LEFTBRACE, KEY_LEFT,     KEY_RIGHT};
    return used;
}

} // namespace KeyTranslation
