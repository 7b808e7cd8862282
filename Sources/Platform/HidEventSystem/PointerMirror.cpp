#include "PointerMirror.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double neutralScaling = 0.6875;
constexpr double fastestScaling = 6;

// The profile bytes for adaptive or flat, keeping the device's number of profiles.
QByteArray profileBytes(const QByteArray& current, bool flat)
{
    QByteArray out(std::max<qsizetype>(current.size(), 2), '\0');
    out[flat ? 1 : 0] = 1;
    return out;
}

} // namespace

PointerMirror::Setting PointerMirror::mapping(double scaling)
{
    if (!std::isfinite(scaling) || scaling < 0)
        return {0, true};
    const double speed = scaling <= neutralScaling ? scaling / neutralScaling - 1
                                                   : (scaling - neutralScaling) / (fastestScaling - neutralScaling);
    return {float(std::clamp(speed, -1.0, 1.0)), false};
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
            const auto* p = find(o.id);
            if (p->speed != o.speed || p->profile != o.profile)
                m_pointers.set(o.id, o.speed, o.profile);
        }
        std::erase_if(m_originals, [&](const Original& o) { return ours(o.vendor, o.product); });
        return;
    }

    const Setting want = mapping(*scaling);
    for (const auto& p : pointers) {
        if (!ours(p.vendor, p.product))
            continue;
        const bool noted = std::any_of(m_originals.begin(), m_originals.end(),
                                       [&](const Original& o) { return o.id == p.id && ours(o.vendor, o.product); });
        if (!noted)
            m_originals.push_back({p.id, p.vendor, p.product, p.speed, p.profile});
        const QByteArray profile = profileBytes(p.profile, want.flat);
        if (std::fabs(p.speed - want.speed) > 1e-4f || p.profile != profile)
            m_pointers.set(p.id, want.speed, profile);
    }
}
