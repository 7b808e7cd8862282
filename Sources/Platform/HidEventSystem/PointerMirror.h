#pragma once

#include "LibinputPointers.h"

#include <optional>
#include <vector>

// Carries a governed mouse's pointer scaling over to libinput, where the desktop
// takes its pointer speed from, for the X server's pointer devices with the mouse's
// vendor and product numbers. The mapping:
//   - scaling -1 (acceleration off): the flat profile, speed 0;
//   - scaling s from 0 to 0.6875 (the system's default scaling): adaptive, speed
//     s / 0.6875 - 1, so 0 is the slowest (-1) and the default the neutral 0;
//   - scaling s above 0.6875: adaptive, speed (s - 0.6875) / (6 - 0.6875), so the
//     fastest scaling a profile offers (6) is the fastest speed (1).
// Only mice governed in this run are touched. Before its first change of a device
// the mirror notes what the device had, and gives that back when the mouse is no
// longer governed, so other mice and the desktop's own settings stay as they were.
// Main thread.
class PointerMirror {
public:
    explicit PointerMirror(LibinputPointers& pointers)
        : m_pointers(pointers)
    {
    }

    struct Setting {
        float speed = 0;
        bool flat = false;
    };
    static Setting mapping(double scaling);

    // scaling present: the mouse is governed and its pointers get the mapped setting
    // where they differ; absent: the pointers changed earlier get their own back.
    void apply(qint64 vendor, qint64 product, std::optional<double> scaling);

private:
    struct Original {
        int id;
        qint64 vendor;
        qint64 product;
        float speed;
        QByteArray profile;
    };
    LibinputPointers& m_pointers;
    std::vector<Original> m_originals;
};
