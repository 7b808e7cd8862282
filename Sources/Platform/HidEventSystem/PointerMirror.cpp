/*
 * Carries pointer scaling to GNOME's mouse settings or to libinput devices, as reach() decides on
 * each call. Under GNOME one scaling is chosen for the whole pass; elsewhere a pass is first
 * reduced to one scaling per vendor and product pair, then applied pair by pair. Both ways note
 * the old settings before the first write and forget them after giving them back. systemScaling()
 * relies on those notes to report the desktop's own value while the mirror's is in force.
 */
#include "PointerMirror.h"

#include "DesktopSettings.h"
#include "GioSettings.h"
#include "SessionDesktop.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

const QString mouseSchema = QStringLiteral("org.gnome.desktop.peripherals.mouse");
const QString speedKey = QStringLiteral("speed");
const QString profileKey = QStringLiteral("accel-profile");

// The profile bytes for adaptive or flat, keeping the device's number of profiles.
QByteArray profileBytes(const QByteArray& current, bool flat)
{
    // Leaves just one profile enabled: three bytes set to flat become 0, 1, 0. A shorter or empty
    // value grows to two bytes, so the index stays in range.
    QByteArray out(std::max<qsizetype>(current.size(), 2), '\0');
    out[flat ? 1 : 0] = 1;
    return out;
}

bool gnomeMouse()
{
    return SessionDesktop::kind() == SessionDesktop::Kind::gnome && GioSettings::available()
        && GioSettings::has(mouseSchema, speedKey) && GioSettings::has(mouseSchema, profileKey);
}

std::optional<double> gnomeScaling()
{
    const auto scaling =
        DesktopSettings::read(QStringLiteral("NSGlobalDomain"), QStringLiteral("com.apple.mouse.scaling"));
    return scaling ? std::optional(scaling->toDouble()) : std::nullopt;
}

} // namespace

// Adaptive must be off and flat on; a device with its third profile enabled (0, 0, 1) is not flat.
bool PointerMirror::flat(const QByteArray& profile)
{
    return profile.size() >= 2 && profile[0] == 0 && profile[1] == 1;
}

PointerMirror::Reach PointerMirror::reach()
{
    if (gnomeMouse())
        return Reach::everyMouse;
    return m_pointers.available() ? Reach::eachMouse : Reach::none;
}

void PointerMirror::apply(const QList<Mouse>& pass)
{
    switch (reach()) {
    case Reach::everyMouse: return applyGnome(pass);
    case Reach::none: return;
    case Reach::eachMouse: break;
    }
    // The hash has no order of its own, so the list keeps the order of first appearance. For A at
    // 1.0, B at 2.0, then A without scaling, A comes first and is given back its own settings.
    QList<QPair<qint64, qint64>> order;
    QHash<QPair<qint64, qint64>, std::optional<double>> last;
    for (const Mouse& m : pass) {
        const QPair<qint64, qint64> numbers{m.vendor, m.product};
        if (!last.contains(numbers))
            order.append(numbers);
        last.insert(numbers, m.scaling);
    }
    for (const auto& numbers : order)
        apply(numbers.first, numbers.second, last.value(numbers));
}

void PointerMirror::applyGnome(const QList<Mouse>& pass)
{
    std::optional<double> scaling;
    for (const Mouse& m : pass) {
        // Mice without scaling are passed over, so one listed after a governed mouse does not undo
        // its choice.
        if (m.scaling)
            scaling = m.scaling;
    }
    if (!scaling) {
        if (!m_gnome)
            return;
        // What the desktop had before the first change, where it differs now.
        const std::pair<QString, QVariant> back[] = {{speedKey, m_gnome->speed}, {profileKey, m_gnome->profile}};
        for (const auto& [key, value] : back) {
            // A value that could not be read at the start is invalid and is not written back.
            if (value.isValid() && GioSettings::get(mouseSchema, key) != value)
                GioSettings::set(mouseSchema, key, value);
        }
        m_gnome.reset();
        return;
    }
    // Must come before the write below, or the mirror would note its own setting as the original.
    if (!m_gnome)
        m_gnome = GnomeOriginal{GioSettings::get(mouseSchema, speedKey).value_or(QVariant()),
                                GioSettings::get(mouseSchema, profileKey).value_or(QVariant())};
    // The bridge writes only what differs from the desktop's setting.
    DesktopSettings::write(QStringLiteral("NSGlobalDomain"), QStringLiteral("com.apple.mouse.scaling"), *scaling);
}

std::optional<double> PointerMirror::systemScaling(qint64 vendor, qint64 product)
{
    switch (reach()) {
    case Reach::none: return std::nullopt;
    case Reach::everyMouse:
        // Once the mirror has written, the desktop's setting is the mirror's, so the noted values
        // are converted instead.
        if (m_gnome && m_gnome->speed.isValid() && m_gnome->profile.isValid())
            return PointerSpeed::toScaling(m_gnome->speed.toDouble(), m_gnome->profile.toString() == u"flat");
        return gnomeScaling();
    case Reach::eachMouse: break;
    }
    // Noted settings come before live ones for the same reason: a device in this list may hold the
    // mirror's speed by now.
    for (const Original& o : m_originals) {
        if (o.vendor == vendor && o.product == product)
            return PointerSpeed::toScaling(o.speed, flat(o.profile));
    }
    for (const auto& p : m_pointers.pointers()) {
        if (p.vendor == vendor && p.product == product)
            return PointerSpeed::toScaling(p.speed, flat(p.profile));
    }
    return std::nullopt;
}

void PointerMirror::apply(qint64 vendor, qint64 product, std::optional<double> scaling)
{
    auto ours = [&](qint64 v, qint64 p) { return v == vendor && p == product; };
    const bool touched = std::any_of(m_originals.begin(), m_originals.end(),
                                     [&](const Original& o) { return ours(o.vendor, o.product); });
    if (!scaling && !touched)
        return; // never governed: not even asked about
    const QList<LibinputPointers::Pointer> pointers = m_pointers.pointers();
    auto find = [&](int id) -> const LibinputPointers::Pointer* {
        for (const auto& p : pointers) {
            if (p.id == id && ours(p.vendor, p.product))
                return &p;
        }
        return nullptr;
    };
    // Devices that went away (or whose number now belongs to another device) have
    // nothing to give back to.
    std::erase_if(m_originals, [&](const Original& o) { return ours(o.vendor, o.product) && !find(o.id); });

    if (!scaling) {
        for (const Original& o : m_originals) {
            if (!ours(o.vendor, o.product))
                continue;
            // Never null here: the records of these numbers whose device is gone were erased
            // above.
            const auto* p = find(o.id);
            if (p->speed != o.speed || p->profile != o.profile)
                m_pointers.set(o.id, o.speed, o.profile);
        }
        // Forgotten, so the next governed pass notes the settings afresh, with any change the user
        // makes in between.
        std::erase_if(m_originals, [&](const Original& o) { return ours(o.vendor, o.product); });
        return;
    }

    const Setting want = mapping(*scaling);
    for (const auto& p : pointers) {
        if (!ours(p.vendor, p.product))
            continue;
        // Looked up by device id as well as numbers, so a second device of the same model gets its
        // own record, and one already noted is not overwritten with the mirror's values.
        const bool noted = std::any_of(m_originals.begin(), m_originals.end(),
                                       [&](const Original& o) { return o.id == p.id && ours(o.vendor, o.product); });
        if (!noted)
            m_originals.push_back({p.id, p.vendor, p.product, p.speed, p.profile});
        // Without acceleration the pointer follows the mouse; the speed is left alone.
        const float speed = want.flat ? p.speed : want.speed;
        const QByteArray profile = profileBytes(p.profile, want.flat);
        // The tolerance keeps rounding from causing writes: 0.5 against 0.50005 counts as equal,
        // 0.5 against 0.501 does not.
        if (std::fabs(p.speed - speed) > 1e-4f || p.profile != profile)
            m_pointers.set(p.id, speed, profile);
    }
}
