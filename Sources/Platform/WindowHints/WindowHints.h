#pragma once

typedef struct _XDisplay Display;

// What a window asks of the X window manager beyond Qt's own flags. The display is
// the caller's connection (the one the window lives on), so the requests follow
// the caller's own. Main thread.
namespace WindowHints {

// Keeps the window on every workspace: before the window is mapped, its
// _NET_WM_STATE gains _NET_WM_STATE_STICKY and its _NET_WM_DESKTOP becomes
// 0xFFFFFFFF (all desktops); once mapped, the window manager is asked for both, as
// EWMH wants. Nothing without a display or a window.
void stickToAllWorkspaces(Display* display, unsigned long window);

// True when a compositing manager runs on the display's default screen (the
// _NET_WM_CM_S<n> selection has an owner), so translucent windows blend with what
// lies below them.
bool compositing(Display* display);

// Asks the compositor to blur what lies below the whole window
// (_KDE_NET_WM_BLUR_BEHIND_REGION with no rectangles: the whole window), the hint
// KWin and picom follow; compositors that do not know it show the window unblurred.
void requestBlurBehind(Display* display, unsigned long window);

} // namespace WindowHints
