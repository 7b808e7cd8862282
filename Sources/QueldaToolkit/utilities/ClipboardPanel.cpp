#include "ClipboardPanel.h"

#include "ClipboardHistory.h"
#include "ClipboardList.h"
#include "Workspace.h"

#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace {

bool sharedMade = false;

// The usual containment: the minimum edges inside, the maximum edges outside.
// The X server's id of one of our windows, or 0 where the windows are not X windows
// (offscreen, Wayland), whose ids must never reach the X server.
quint64 x11Window(QWidget* window)
{
    return QGuiApplication::platformName() == QLatin1String("xcb") ? quint64(window->winId()) : 0;
}

bool screenHolds(const QRectF& r, QPointF p)
{
    return p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() && p.y() < r.top() + r.height();
}

} // namespace

ClipboardPanel& ClipboardPanel::shared()
{
    static auto* panel = [] {
        sharedMade = true;
        return new ClipboardPanel(
            ClipboardHistory::shared(), Workspace::x11(), [] { return QPointF(QCursor::pos()); },
            &ClipboardPanel::desktopScreens);
    }();
    return *panel;
}

ClipboardPanel* ClipboardPanel::existing()
{
    return sharedMade && shared().window() ? &shared() : nullptr;
}

ClipboardPanel::ClipboardPanel(ClipboardHistory& history, Workspace::System& workspace, Pointer pointer,
                               Screens screens)
    : m_history(history)
    , m_workspace(workspace)
    , m_pointer(std::move(pointer))
    , m_screens(std::move(screens))
{
}

ClipboardPanel::~ClipboardPanel()
{
    delete m_window;
}

QList<ClipboardPanel::Screen> ClipboardPanel::desktopScreens()
{
    QList<QScreen*> all = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary && all.removeOne(primary))
        all.prepend(primary);
    QList<Screen> screens;
    for (const QScreen* s : std::as_const(all))
        screens.append({QRectF(s->geometry()), QRectF(s->availableGeometry())});
    return screens;
}

std::optional<QPointF> ClipboardPanel::place(QPointF pointer, const QList<Screen>& screens)
{
    if (screens.isEmpty())
        return std::nullopt;
    // The rule is written for coordinates with the origin at the bottom left of the
    // primary screen and y growing upwards; the primary screen's bottom edge is
    // where the two kinds of coordinates turn into each other.
    const qreal flip = screens.front().frame.top() + screens.front().frame.height();
    const QPointF mouse(pointer.x(), flip - pointer.y());
    const auto flipped = [flip](const QRectF& r) {
        return QRectF(r.x(), flip - (r.y() + r.height()), r.width(), r.height());
    };
    const Screen* chosen = &screens.front();
    for (const Screen& s : screens) {
        if (screenHolds(flipped(s.frame), mouse)) {
            chosen = &s;
            break;
        }
    }
    const QRectF v = flipped(chosen->visible);
    const qreal x = std::min(std::max(mouse.x() - width / 2.0, v.left()), v.left() + v.width() - width);
    const qreal y = std::min(std::max(mouse.y() - height, v.top()), v.top() + v.height() - height);
    return QPointF(x, flip - (y + height));
}

void ClipboardPanel::create()
{
    auto* window = new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setObjectName(QStringLiteral("clipboardPanel"));
    window->setFrameShape(QFrame::StyledPanel);
    window->setFixedSize(width, height);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(1, 1, 1, 1);
    m_list = new ClipboardList(m_history, true, window);
    layout->addWidget(m_list);
    QObject::connect(m_list, &ClipboardList::picked, window, [this](const ClipItem& item) { pick(item); });
    QObject::connect(m_list, &ClipboardList::exitRequested, window, [this] { hide(); });
    m_window = window;
}

bool ClipboardPanel::visible() const
{
    return m_window && m_window->isVisible();
}

void ClipboardPanel::toggle()
{
    if (visible()) {
        hide();
        return;
    }
    if (!m_window)
        create();
    m_returnTo = m_workspace.activeWindow();
    // Without any screen the panel opens where it was last.
    if (const auto origin = place(m_pointer(), m_screens()))
        m_window->move(origin->toPoint());
    // Asked before every mapping: the window manager reads the request when the
    // window appears and forgets it when the window is hidden.
    if (const quint64 id = x11Window(m_window))
        m_workspace.keepOnAllDesktops(id);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_list->searchField()->setFocus(Qt::OtherFocusReason);
}

void ClipboardPanel::hide()
{
    if (!visible())
        return;
    m_window->hide();
    // The desktop has no panel that takes the keyboard while another application
    // stays active, so the keyboard goes back by hand.
    if (m_returnTo)
        m_workspace.activate(m_returnTo);
}

void ClipboardPanel::pick(const ClipItem& entry)
{
    const ClipItem item = entry;
    hide();
    m_history.use(item, true, m_returnTo);
}
