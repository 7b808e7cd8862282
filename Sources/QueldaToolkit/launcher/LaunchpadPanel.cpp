/*
 * Puts the launcher's model on screen as one full-screen window, built at the first reveal and
 * from then on only shown and hidden. The model's requests arrive as signals: show() resets the
 * search state and reveals the window, or waits for the first list to be adopted. While the
 * launcher is open, an event filter turns keys and wheel movement into calls on the model and
 * closes it when the window loses activation. Closing switches the model's visible flag off at
 * once and hides the window a moment later.
 */
#include "LaunchpadPanel.h"

#include "FileActions.h"
#include "Launchpad.h"
#include "LaunchpadView.h"
#include "WindowHints.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// Halved so that subtracting it from a clock reading cannot overflow; the first toggle and the
// first wheel step therefore always pass their time limits.
constexpr qint64 distantPast = std::numeric_limits<qint64>::min() / 2;

// Null when Qt does not run on X11; create() then makes an opaque window and requests no blur.
Display* x11Display()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

LaunchpadPanel& LaunchpadPanel::shared()
{
    static auto* panel = new LaunchpadPanel(Launchpad::shared());
    return *panel;
}

LaunchpadPanel::LaunchpadPanel(Launchpad& lp, Clock clock, Later later, QObject* parent)
    : QObject(parent)
    , m_lp(lp)
    , m_clock(std::move(clock))
    , m_later(std::move(later))
    , m_closedAt(distantPast)
    , m_lastWheel(distantPast)
{
    if (!m_clock) {
        m_clock = [] {
            static QElapsedTimer timer;
            if (!timer.isValid())
                timer.start();
            return timer.elapsed();
        };
    }
    // With the panel as the timer's context, a pending callback is dropped if the panel is
    // destroyed first.
    if (!m_later)
        m_later = [this](int ms, std::function<void()> fn) {
            QTimer::singleShot(ms, Qt::PreciseTimer, this, std::move(fn));
        };
    connect(&m_lp, &Launchpad::showRequested, this, &LaunchpadPanel::show);
    connect(&m_lp, &Launchpad::toggleRequested, this, &LaunchpadPanel::toggle);
    connect(&m_lp, &Launchpad::closeRequested, this, &LaunchpadPanel::close);
}

// The filter was installed together with the window, so it is removed only when there is one.
// Deleting the window also deletes the view, its child.
LaunchpadPanel::~LaunchpadPanel()
{
    if (m_window)
        qApp->removeEventFilter(this);
    delete m_window;
}

// Translates to the virtual key codes that key() and Launchpad::arrow() use; -1 falls through
// key() unhandled.
int LaunchpadPanel::keyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return: return 36;
    case Qt::Key_Enter: return 76;
    case Qt::Key_Escape: return 53;
    case Qt::Key_Left: return 123;
    case Qt::Key_Right: return 124;
    case Qt::Key_Down: return 125;
    case Qt::Key_Up: return 126;
    default: return -1;
    }
}

bool LaunchpadPanel::isShown() const
{
    return m_window && m_window->isVisible();
}

void LaunchpadPanel::create()
{
    m_window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_window->setObjectName(QStringLiteral("launchpadPanel"));
    Display* display = x11Display();
    // Decided once, for the life of the window. The attribute has to be set before winId() below
    // creates the native window.
    const bool translucent = display && WindowHints::compositing(display);
    if (translucent)
        m_window->setAttribute(Qt::WA_TranslucentBackground);
    LaunchActions actions;
    actions.close = [this] { close(); };
    actions.open = [this](const QString& bundle) { m_lp.open(bundle); };
    actions.reveal = [](const QString& path) { FileActions::reveal(path); };
    actions.showApps = [this] {
        if (m_showApps)
            m_showApps();
    };
    m_view = new LaunchpadView(m_lp, actions, m_window);
    m_view->setTranslucent(translucent);
    auto* layout = new QHBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    if (translucent)
        WindowHints::requestBlurBehind(display, m_window->winId());
    // One application-wide filter for the life of the window; show() and close()
    // only switch it on and off, so a second show() never adds another.
    qApp->installEventFilter(this);
}

void LaunchpadPanel::show()
{
    m_lp.reload();
    m_lp.setQuery(QString());
    m_lp.setCategory(std::nullopt);
    m_lp.setPage(0);
    m_lp.setSelection(-1);
    // The first opening waits for the first list (its build runs on a worker), so
    // the launcher never opens without the applications it has.
    if (!m_lp.loaded()) {
        // A second show() during the wait adds no connection. close() clears the flag but leaves
        // the connection, so show, close, show leaves two; the exchange lets just the first of
        // them reveal.
        if (!m_awaiting) {
            m_awaiting = true;
            connect(
                &m_lp, &Launchpad::reloaded, this,
                [this] {
                    if (std::exchange(m_awaiting, false))
                        reveal();
                },
                Qt::SingleShotConnection);
        }
        return;
    }
    reveal();
}

void LaunchpadPanel::reveal()
{
    // Opens on the screen under the pointer, else on the primary one; with no screen at all
    // nothing opens.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (!m_window)
        create();
    m_window->setGeometry(screen->geometry());
    m_window->show();
    if (m_window->windowHandle() && m_window->windowHandle()->screen() != screen)
        m_window->windowHandle()->setScreen(screen);
    m_window->raise();
    m_window->activateWindow();
    // The content zooms and fades in once the window is up (LaunchpadView).
    QTimer::singleShot(0, this, [this] { m_lp.setVisible(true); });
    m_monitor = true;
    m_resignObserver = true;
}

// Steps run from the event loop, not inside this call: after the first paint if that is still to
// come, otherwise on the next pass.
void LaunchpadPanel::afterFirstPaint(std::function<void()> then)
{
    m_afterFirstPaint.append(std::move(then));
    if (m_painted)
        QTimer::singleShot(0, this, &LaunchpadPanel::runAfterFirstPaint);
}

void LaunchpadPanel::runAfterFirstPaint()
{
    // The list is emptied before the steps run, so a step may add another without disturbing the
    // loop, and a second queued run finds nothing to repeat.
    for (const auto& fn : std::exchange(m_afterFirstPaint, {}))
        fn();
}

void LaunchpadPanel::close()
{
    // Also calls off an opening that still waits for the first list, when there may be no window
    // yet.
    m_awaiting = false;
    if (!isShown())
        return;
    m_closedAt = m_clock();
    m_monitor = false;
    m_resignObserver = false;
    m_lp.dragging.reset();
    m_lp.setVisible(false);
    // The window stays up for 130 ms after the model turns invisible. If the launcher has become
    // visible again by then, it is left showing.
    m_later(130, [this] {
        if (m_window && !m_lp.visible())
            m_window->hide();
    });
}

void LaunchpadPanel::toggle()
{
    if (isShown() && m_lp.visible()) {
        close();
        return;
    }
    // Losing activation closes the launcher, so a click elsewhere that also toggles it would
    // reopen it at once. A toggle within 400 ms of the close is therefore ignored.
    if (m_clock() - m_closedAt > 400)
        show();
}

bool LaunchpadPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the whole application's events; those for other windows pass through
    // untouched.
    if (!m_window || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        // Painting happens once the window is mapped and exposed; the waiting steps
        // run after this paint has reached the screen.
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, &LaunchpadPanel::runAfterFirstPaint);
        }
        return false;
    case QEvent::KeyPress:
        if (!m_monitor)
            return false;
        // Keys that key() handles are consumed before the focused widget sees them; the rest go on
        // to it, so typing still works.
        return key(keyCode(static_cast<QKeyEvent*>(event)->key()));
    case QEvent::Wheel:
        if (!m_monitor)
            return false;
        scroll(*static_cast<QWheelEvent*>(event));
        return true;
    case QEvent::WindowDeactivate:
        // Child widgets receive this event too; only the window's own counts, and only until
        // close() has switched the observer off.
        if (watched == m_window && m_resignObserver)
            close();
        return false;
    default: return false;
    }
}

bool LaunchpadPanel::key(int code)
{
    switch (code) {
    case 36:
    case 76: m_lp.openSelection(); return true;
    // Escape first clears the search text and category; it closes only when both are already
    // clear.
    case 53:
        if (m_lp.query().isEmpty() && !m_lp.category()) {
            close();
        } else {
            m_lp.setQuery(QString());
            m_lp.setCategory(std::nullopt);
        }
        return true;
    case 123:
    case 124:
    case 125:
    case 126: m_lp.arrow(code); return true;
    default: return false;
    }
}

void LaunchpadPanel::scroll(const QWheelEvent& event)
{
    const Qt::ScrollPhase phase = event.phase();
    // Touchpads report phases and pixel distances; what follows the lifted fingers
    // (momentum) counts as no phase, so one gesture turns at most one page.
    if (phase != Qt::NoScrollPhase) {
        if (phase == Qt::ScrollMomentum)
            return;
        if (phase == Qt::ScrollBegin)
            m_scrollSum = 0;
        // Angle deltas come in eighths of a degree, so this falls back to degrees when there are
        // no pixel distances. Each event adds its dominant axis.
        const QPointF d = event.pixelDelta().isNull() ? QPointF(event.angleDelta()) / 8.0 : QPointF(event.pixelDelta());
        m_scrollSum += std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
        // The page turns when the fingers lift: steps of -15, -20 and -10 sum to -45 and go one
        // page forward, while a sum of exactly -40 turns none.
        if (phase == Qt::ScrollEnd) {
            if (m_scrollSum < -40)
                m_lp.turnPage(+1);
            else if (m_scrollSum > 40)
                m_lp.turnPage(-1);
            m_scrollSum = 0;
        }
        return;
    }
    const QPoint d = event.angleDelta();
    if (d.isNull())
        return;
    // After a turn at 1000 ms, a step at 1300 is dropped and one at 1301 counts. Dropped steps do
    // not restart the wait, so steady wheeling keeps turning pages.
    const qint64 now = m_clock();
    if (now - m_lastWheel <= 300)
        return;
    m_lastWheel = now;
    const int value = d.y() != 0 ? d.y() : d.x();
    m_lp.turnPage(value < 0 ? +1 : -1);
}
