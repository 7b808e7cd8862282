#pragma once

#include "ClipItem.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class ClipboardHistory;
class ClipboardList;
class QWidget;
namespace Workspace {
class System;
}

// The quick-paste panel: a small window without a frame, above other windows and on
// every desktop, that opens under the pointer on Super+Shift+V. Picking an entry
// hides it, gives the keyboard back to the window that was active when it opened
// and pastes there. The window is made on the first opening and reused. Main
// thread only.
class ClipboardPanel {
public:
    static constexpr int width = 420;
    static constexpr int height = 480;

    // A screen in the desktop's coordinates (origin at the primary screen's top
    // left, y downwards): its whole area and the part left by panels and docks.
    struct Screen {
        QRectF frame;
        QRectF visible;
    };
    using Screens = std::function<QList<Screen>()>;
    using Pointer = std::function<QPointF()>;

    static ClipboardPanel& shared();
    // The shared panel when it was ever opened, else nothing.
    static ClipboardPanel* existing();

    ClipboardPanel(ClipboardHistory& history, Workspace::System& workspace, Pointer pointer, Screens screens);
    ~ClipboardPanel();

    void toggle();
    // Hides the panel and gives the keyboard back to the window it came from.
    void hide();
    bool visible() const;

    // The window once it exists.
    QWidget* window() const { return m_window; }
    ClipboardList* list() const { return m_list; }
    quint64 returnWindow() const { return m_returnTo; }

    // Where the panel's top left goes for the pointer: hanging below it, centred,
    // pushed inside the visible part of the screen under the pointer (the primary
    // screen first in `screens` when none is). Absent without screens.
    static std::optional<QPointF> place(QPointF pointer, const QList<Screen>& screens);
    // The screens of this desktop from Qt, the primary one first.
    static QList<Screen> desktopScreens();

private:
    void create();
    void pick(const ClipItem& item);

    ClipboardHistory& m_history;
    Workspace::System& m_workspace;
    Pointer m_pointer;
    Screens m_screens;
    QPointer<QWidget> m_window;
    ClipboardList* m_list = nullptr;
    quint64 m_returnTo = 0;
};
