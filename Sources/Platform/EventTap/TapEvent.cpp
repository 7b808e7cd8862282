/*
 * Stores an event's fields in two small arrays, one of integers and one of reals, and converts
 * when a field is read or written as the other kind. The factories build on the same setters, and
 * fields they do not set stay zero.
 */
#include "TapEvent.h"

#include <cmath>

// Every Field needs a slot here or in realSlot(), and only in one: the accessors use the other
// function's result as an index without checking it for -1.
int TapEvent::intSlot(Field field)
{
    switch (field) {
    case Field::mouseButtonNumber: return 0;
    case Field::keyboardKeycode: return 1;
    case Field::scrollLineDelta1: return 2;
    case Field::scrollLineDelta2: return 3;
    case Field::sourceUserData: return 4;
    case Field::scrollIsContinuous: return 5;
    case Field::scrollPointDelta1: return 6;
    case Field::scrollPointDelta2: return 7;
    default: return -1;
    }
}

int TapEvent::realSlot(Field field)
{
    switch (field) {
    case Field::scrollFixedDelta1: return 0;
    case Field::scrollFixedDelta2: return 1;
    default: return -1;
    }
}

std::int64_t TapEvent::integer(Field field) const
{
    if (const int i = intSlot(field); i >= 0)
        return m_integers[i];
    const double r = m_reals[realSlot(field)];
    // Every real field value of a wheel lies far inside the range; a hostile one
    // reads as 0 rather than as an undefined conversion.
    return std::isfinite(r) && std::fabs(r) < 9.2e18 ? std::int64_t(r) : 0;
}

void TapEvent::setInteger(Field field, std::int64_t value)
{
    if (const int i = intSlot(field); i >= 0)
        m_integers[i] = value;
    else
        m_reals[realSlot(field)] = double(value);
}

double TapEvent::real(Field field) const
{
    if (const int i = realSlot(field); i >= 0)
        return m_reals[i];
    return double(m_integers[intSlot(field)]);
}

void TapEvent::setReal(Field field, double value)
{
    // The limit lies just below 2^63, about 9.22e18, so the conversion stays in range.
    if (const int i = realSlot(field); i >= 0)
        m_reals[i] = value;
    else
        m_integers[intSlot(field)] = std::isfinite(value) && std::fabs(value) < 9.2e18 ? std::int64_t(value) : 0;
}

TapEvent TapEvent::wheel(double dy, double dx, std::uint64_t flags)
{
    TapEvent e(scrollWheel);
    e.m_flags = flags;
    e.setReal(Field::scrollFixedDelta1, dy);
    e.setReal(Field::scrollFixedDelta2, dx);
    e.setInteger(Field::scrollLineDelta1, std::llround(dy));
    e.setInteger(Field::scrollLineDelta2, std::llround(dx));
    e.setInteger(Field::scrollPointDelta1, std::llround(dy * 10));
    e.setInteger(Field::scrollPointDelta2, std::llround(dx * 10));
    return e;
}

// Line and fixed deltas stay zero, so a reader must take the distance from the point deltas.
TapEvent TapEvent::pixelScroll(std::int32_t dy, std::int32_t dx, std::uint64_t flags)
{
    TapEvent e(scrollWheel);
    e.m_flags = flags;
    e.setInteger(Field::scrollIsContinuous, 1);
    e.setInteger(Field::scrollPointDelta1, dy);
    e.setInteger(Field::scrollPointDelta2, dx);
    return e;
}

TapEvent TapEvent::button(std::uint32_t type, std::int64_t number)
{
    TapEvent e(type);
    e.setInteger(Field::mouseButtonNumber, number);
    return e;
}

TapEvent TapEvent::key(std::uint32_t type, std::int64_t keycode, std::uint64_t flags)
{
    TapEvent e(type);
    e.m_flags = flags;
    e.setInteger(Field::keyboardKeycode, keycode);
    return e;
}
