#include "WindowSnap.h"

#include "Localization.h"
#include "PreferenceDomain.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

struct ActionRow {
    quint32 keyCode;
    const char* sign;
    const char* title;
};

// Indexed by raw value − 1.
constexpr ActionRow rows[] = {
    {123, "←", "左半屏"}, {124, "→", "右半屏"},  {126, "↑", "上半屏"},  {125, "↓", "下半屏"},  {36, "↩", "最大化"},
    {8, "C", "居中"},     {32, "U", "左上 1/4"}, {34, "I", "右上 1/4"}, {38, "J", "左下 1/4"}, {40, "K", "右下 1/4"},
};

const ActionRow& row(WindowSnap::Action action)
{
    return rows[int(action) - 1];
}

// A screen with its frame and visible frame in the coordinates of the desktop the
// rules were written for: origin at the bottom left of the primary screen, y
// growing upwards.
struct FlippedScreen {
    QRectF frame;
    QRectF visible;
};

// The usual containment: the minimum edges inside, the maximum edges outside.
bool holds(const QRectF& r, QPointF p)
{
    return p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() && p.y() < r.top() + r.height();
}

// The window's new position and size, in window coordinates (origin at the top left
// of the primary screen, y growing downwards), from its current ones.
QRectF place(WindowSnap::Action action, QRectF window, const QList<FlippedScreen>& screens, qsizetype mainScreen)
{
    using A = WindowSnap::Action;
    const qreal primaryHeight = screens.front().frame.height();
    const QPointF centre(window.x() + window.width() * 0.5, primaryHeight - (window.y() + window.height() * 0.5));
    const FlippedScreen* chosen = &screens[mainScreen];
    for (const FlippedScreen& s : screens) {
        if (holds(s.frame, centre)) {
            chosen = &s;
            break;
        }
    }
    // In these coordinates a rectangle's top() is its lowest edge.
    const QRectF& v = chosen->visible;
    const qreal minX = v.x(), minY = v.y(), W = v.width(), H = v.height();
    const qreal midX = minX + W / 2, midY = minY + H / 2;
    const qreal w = window.width(), h = window.height();
    QRectF target;
    switch (action) {
    case A::left: target = {minX, minY, W / 2, H}; break;
    case A::right: target = {midX, minY, W / 2, H}; break;
    case A::top: target = {minX, midY, W, H / 2}; break;
    case A::bottom: target = {minX, minY, W, H / 2}; break;
    case A::maximize: target = {minX, minY, W, H}; break;
    case A::center: target = {midX - w / 2, midY - h / 2, w, h}; break;
    case A::topLeft: target = {minX, midY, W / 2, H / 2}; break;
    case A::topRight: target = {midX, midY, W / 2, H / 2}; break;
    case A::bottomLeft: target = {minX, minY, W / 2, H / 2}; break;
    case A::bottomRight: target = {midX, minY, W / 2, H / 2}; break;
    }
    return {target.x(), primaryHeight - (target.y() + target.height()), target.width(), target.height()};
}

} // namespace

std::optional<WindowSnap::Action> WindowSnap::fromRaw(int raw)
{
    if (raw < 1 || raw > int(actions.size()))
        return std::nullopt;
    return Action(raw);
}

QString WindowSnap::title(Action action)
{
    return L(QString::fromUtf8(row(action).title));
}

quint32 WindowSnap::keyCode(Action action)
{
    return row(action).keyCode;
}

QString WindowSnap::keySign(Action action)
{
    return QString::fromUtf8(row(action).sign);
}

WindowSnap& WindowSnap::shared()
{
    static WindowSnap snap(HotKeys::shared(), WindowControl::x11(), &WindowSnap::desktopScreens);
    return snap;
}

WindowSnap::WindowSnap(HotKeys& hotKeys, WindowControl::System& windows, Screens screens)
    : m_hotKeys(hotKeys)
    , m_windows(windows)
    , m_screens(std::move(screens))
{
}

bool WindowSnap::enabled()
{
    const PreferenceDomain& defaults = Defaults::standard();
    const QString key = QString::fromLatin1(settingKey);
    return !defaults.isBool(key) || defaults.boolValue(key);
}

void WindowSnap::sync()
{
    const bool on = enabled();
    for (const HotKeys::Ref ref : m_refs)
        m_hotKeys.unregister(ref);
    m_refs.clear();
    if (!on)
        return;
    for (const Action action : actions) {
        // A combination the system refuses is left out; the others still work.
        if (const auto ref = m_hotKeys.registerHotKey(keyCode(action), modifiers, [this, action] { perform(action); }))
            m_refs.push_back(*ref);
    }
}

void WindowSnap::perform(Action action)
{
    // Snapping never asks for the permission; without it the keys do nothing.
    if (!m_windows.trusted())
        return;
    const auto window = m_windows.focusedWindow();
    const QList<Screen> screens = m_screens();
    if (!window || screens.isEmpty())
        return;
    // Root coordinates become window coordinates relative to the primary screen's
    // top left, and screens are flipped about the primary screen's bottom edge.
    const QRectF primary = screens.front().frame;
    const auto flip = [&primary](const QRectF& r) {
        return QRectF(r.x() - primary.x(), primary.bottom() - r.bottom(), r.width(), r.height());
    };
    QList<FlippedScreen> flipped;
    // A window whose centre is on no screen goes to the screen showing most of it,
    // else to the primary one.
    qsizetype main = 0;
    qreal mostShown = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        flipped.append({flip(screens[i].frame), flip(screens[i].visible)});
        const QRectF shown = screens[i].frame.intersected(window->frame);
        if (shown.width() * shown.height() > mostShown) {
            mostShown = shown.width() * shown.height();
            main = i;
        }
    }
    const QRectF target =
        place(action, window->frame.translated(-primary.topLeft()), flipped, main).translated(primary.topLeft());
    // The size is set on both sides of the move, so a window that cannot take the
    // new size at its old place gets it once it has moved.
    m_windows.setSize(*window, target.size());
    m_windows.setPosition(*window, target.topLeft());
    m_windows.setSize(*window, target.size());
}

QList<WindowSnap::Screen> WindowSnap::desktopScreens()
{
    QList<QScreen*> all = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary && all.removeOne(primary))
        all.prepend(primary);
    QList<Screen> screens;
    for (const QScreen* s : std::as_const(all)) {
        // Qt scales sizes by the screen's pixel ratio but keeps its top left, where
        // the root window counts device pixels.
        const qreal ratio = s->devicePixelRatio();
        const QPointF origin = s->geometry().topLeft();
        const auto native = [&](const QRectF& r) {
            return QRectF(origin + (r.topLeft() - origin) * ratio, r.size() * ratio);
        };
        screens.append({native(s->geometry()), native(s->availableGeometry())});
    }
    return screens;
}
