#pragma once

#include <cstdint>

// One event as the session event tap sees it: a type and the numbered fields the tap
// reads and writes, with the numbering of the desktop event system the profiles were
// written for. A plain value: copying, reading and rewriting it never allocates, so
// the tap's callback can work on it at the rate of a wheel.
class TapEvent {
public:
    enum Type : std::uint32_t {
        keyDown = 10,
        keyUp = 11,
        scrollWheel = 22,
        otherMouseDown = 25,
        otherMouseUp = 26,
        tapDisabledByTimeout = 0xFFFFFFFE,
        tapDisabledByUserInput = 0xFFFFFFFF,
    };

    enum class Field : int {
        mouseButtonNumber = 3,
        keyboardKeycode = 9,
        scrollLineDelta1 = 11,   // vertical wheel lines
        scrollLineDelta2 = 12,   // horizontal wheel lines, positive to the left
        sourceUserData = 42,     // the own-event marker on synthesized events
        scrollIsContinuous = 88, // non-zero for trackpads, touch mice and pixel scrolls
        scrollFixedDelta1 = 93,  // real
        scrollFixedDelta2 = 94,  // real
        scrollPointDelta1 = 96,  // pixels
        scrollPointDelta2 = 97,
    };

    // Modifier flags.
    static constexpr std::uint64_t shiftFlag = 0x20000;
    static constexpr std::uint64_t controlFlag = 0x40000;
    static constexpr std::uint64_t optionFlag = 0x80000;
    static constexpr std::uint64_t commandFlag = 0x100000;

    // The event mask bit of a type.
    static constexpr std::uint64_t maskBit(std::uint32_t type) { return type < 64 ? std::uint64_t(1) << type : 0; }

    TapEvent() = default;
    explicit TapEvent(std::uint32_t type)
        : m_type(type)
    {
    }

    std::uint32_t type() const { return m_type; }
    std::uint64_t flags() const { return m_flags; }
    void setFlags(std::uint64_t flags) { m_flags = flags; }

    // Integer fields read as integers and real fields as reals; reading one kind as
    // the other converts (a real is truncated toward zero), as the event system does.
    std::int64_t integer(Field field) const;
    void setInteger(Field field, std::int64_t value);
    double real(Field field) const;
    void setReal(Field field, double value);

    // A scroll event made of wheel lines, as a mouse wheel produces them.
    static TapEvent wheel(double dy, double dx, std::uint64_t flags = 0);
    // A pixel scroll event, as the smooth scroller posts it.
    static TapEvent pixelScroll(std::int32_t dy, std::int32_t dx, std::uint64_t flags = 0);
    static TapEvent button(std::uint32_t type, std::int64_t number);
    static TapEvent key(std::uint32_t type, std::int64_t keycode, std::uint64_t flags);

    bool operator==(const TapEvent&) const = default;

private:
    static int intSlot(Field field);
    static int realSlot(Field field);

    std::uint32_t m_type = 0;
    std::uint64_t m_flags = 0;
    std::int64_t m_integers[8] = {};
    double m_reals[2] = {};
};
