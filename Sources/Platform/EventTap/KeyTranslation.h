#pragma once

#include <cstdint>
#include <vector>

// What a synthesized key combination means on this desktop. The combinations the
// program posts are the ones its button actions use on the desktop the profiles were
// written for; here each is carried out by its meaning, in this one table:
//
//   Command-[      (key 33)   back             → KEY_BACK, which browsers, file
//   Command-]      (key 30)   forward          → KEY_FORWARD   managers and editors take as back/forward
//   Control-Left   (key 123)  desktop to left  → the window manager's "current desktop"
//   Control-Right  (key 124)  desktop to right →   request (EWMH _NET_CURRENT_DESKTOP)
//
// Any other combination is sent as it stands, key by key, with Command as Super
// (the key the desktop gives Command's role), Option as Alt, Control and Shift as
// themselves. A key code outside the table has no meaning here and is dropped.
namespace KeyTranslation {

struct Meaning {
    enum class Kind { none, keys, desktop };
    Kind kind = Kind::none;
    // For keys: the Linux key codes to press in order and release in reverse.
    std::vector<int> keys;
    // For desktop: -1 to the left, +1 to the right.
    int desktopStep = 0;
    bool operator==(const Meaning&) const = default;
};

Meaning translate(std::int64_t keycode, std::uint64_t flags);

// Every Linux key the translation may press, for the device that sends them.
const std::vector<int>& keysUsed();

} // namespace KeyTranslation
