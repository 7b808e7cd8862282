#pragma once

#include "WindowControl.h"

#include <QString>
#include <QStringList>

// One window the tests place: trusted or not, and every change recorded as
// "size W×H" or "position X,Y" and applied to the window's frame.
class FakeWindowControl final : public WindowControl::System {
public:
    bool trusted() override { return trust; }
    std::optional<WindowControl::Window> focusedWindow() override { return window; }

    void setSize(const WindowControl::Window&, QSizeF size) override
    {
        changes.append(QStringLiteral("size %1×%2").arg(size.width()).arg(size.height()));
        if (window)
            window->frame.setSize(size);
    }
    void setPosition(const WindowControl::Window&, QPointF topLeft) override
    {
        changes.append(QStringLiteral("position %1,%2").arg(topLeft.x()).arg(topLeft.y()));
        if (window)
            window->frame.moveTopLeft(topLeft);
    }

    bool trust = true;
    std::optional<WindowControl::Window> window;
    QStringList changes;
};
