#pragma once

#include "Workspace.h"

#include <vector>

// The session the tests see: the front application and the active window are
// whatever the test sets; every paste keystroke is kept with the window that was
// active when it went out.
class FakeWorkspace final : public Workspace::System {
public:
    std::optional<Workspace::App> frontmostApp() override { return front; }
    quint64 activeWindow() override { return active; }
    void activate(quint64 window) override
    {
        activations.push_back(window);
        if (window)
            active = window;
    }
    bool trusted() override { return trust; }
    void postPaste() override { pastes.push_back(active); }
    void keepOnAllDesktops(quint64) override {}

    std::optional<Workspace::App> front;
    quint64 active = 0;
    bool trust = true;
    std::vector<quint64> activations;
    std::vector<quint64> pastes;
};
