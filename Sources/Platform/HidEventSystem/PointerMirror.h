#pragma once

#include "LibinputPointers.h"
#include "PointerSpeed.h"

#include <QList>

#include <optional>
#include <vector>

// Carries a governed mouse's pointer scaling over to the desktop's pointer settings
// (PointerSpeed gives the mapping):
//   - under GNOME its mouse settings (speed and acceleration profile), which apply
//     to every mouse and work under Wayland too: the last governed mouse of a pass
//     decides;
//   - elsewhere under X the libinput properties of the X server's pointer devices
//     with the mouse's vendor and product numbers, each mouse its own;
//   - anywhere else nothing can be carried out.
// Only mice governed in this run are touched. Before its first change the mirror
// notes what was there, and gives that back when the mouse is no longer governed,
// so other mice and the desktop's own settings stay as they were. Main thread.
class PointerMirror {
public:
    explicit PointerMirror(LibinputPointers& pointers)
        : m_pointers(pointers)
    {
    }

    enum class Reach { none, eachMouse, everyMouse };
    struct Mouse {
        qint64 vendor = 0;
        qint64 product = 0;
        std::optional<double> scaling; // present while the mouse is governed
    };

    using Setting = PointerSpeed::Setting;
    static Setting mapping(double scaling) { return PointerSpeed::fromScaling(scaling); }

    Reach reach();
    // One pass over the listed mice, in list order; of several with the same
    // numbers the last one decides.
    void apply(const QList<Mouse>& pass);
    // The libinput devices of one pair of numbers: the mapped setting where they
    // differ (a flat profile keeps its speed), or, with no scaling, their own back.
    void apply(qint64 vendor, qint64 product, std::optional<double> scaling);
    // The scaling the desktop gives this mouse by itself (before any change of
    // ours); nothing when its setting cannot be read here.
    std::optional<double> systemScaling(qint64 vendor, qint64 product);

private:
    struct Original {
        int id;
        qint64 vendor;
        qint64 product;
        float speed;
        QByteArray profile;
    };
    struct GnomeOriginal {
        QVariant speed;
        QVariant profile;
    };
    void applyGnome(const QList<Mouse>& pass);
    static bool flat(const QByteArray& profile);

    LibinputPointers& m_pointers;
    std::vector<Original> m_originals;
    std::optional<GnomeOriginal> m_gnome;
};
