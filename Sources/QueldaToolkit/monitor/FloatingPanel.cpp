#include "FloatingPanel.h"

#include "FloatingView.h"
#include "GioSettings.h"
#include "MonitorShell.h"
#include "PreferenceDomain.h"
#include "SystemMonitor.h"
#include "WindowHints.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cmath>

namespace {

Display* x11Display()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The window itself: dragged from anywhere, by the window manager where it can
// move windows, else by following the pointer.
class FloatingWindow : public QWidget {
public:
    explicit FloatingWindow(std::function<void()> moved)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
        , m_moved(std::move(moved))
    {
        setObjectName(QStringLiteral("FloatingMonitor"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11NetWmWindowTypeUtility);
        setAttribute(Qt::WA_QuitOnClose, false);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        if (windowHandle() && windowHandle()->startSystemMove())
            return;
        m_grab = event->globalPosition().toPoint() - frameGeometry().topLeft();
        m_dragging = true;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_dragging)
            move(event->globalPosition().toPoint() - m_grab);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_dragging && event->button() == Qt::LeftButton)
            m_dragging = false;
    }
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        m_moved();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Without a compositor the translucent corners would show black: cut them.
        if (Display* display = x11Display(); display && !WindowHints::compositing(display)) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), FloatingView::radius, FloatingView::radius);
            setMask(QRegion(shape.toFillPolygon().toPolygon()));
        }
    }

private:
    std::function<void()> m_moved;
    QPoint m_grab;
    bool m_dragging = false;
};

} // namespace

FloatingPanel& FloatingPanel::shared()
{
    static FloatingPanel* instance = new FloatingPanel(SystemMonitor::shared());
    return *instance;
}

FloatingPanel::FloatingPanel(SystemMonitor& monitor, QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
{
}

FloatingPanel::~FloatingPanel()
{
    delete m_panel.data();
}

void FloatingPanel::sync()
{
    if (Defaults::standard().boolValue(QStringLiteral("showFloating")))
        show();
    else if (m_panel)
        m_panel->hide();
}

void FloatingPanel::show()
{
    if (!m_panel)
        build();
    if (!m_panel->isVisible()) {
        // Asked again before every mapping: the window manager forgets a window's
        // states when it is hidden.
        WindowHints::stickToAllWorkspaces(x11Display(), m_panel->winId());
        m_panel->show();
    }
    m_panel->raise();
}

void FloatingPanel::build()
{
    m_save = new QTimer(this);
    m_save->setSingleShot(true);
    m_save->setInterval(250);
    connect(m_save, &QTimer::timeout, this, &FloatingPanel::saveFrame);

    auto* window = new FloatingWindow([this] {
        // A drag moves the window many times a second; the place is kept once it rests.
        if (m_panel && m_panel->isVisible())
            m_save->start();
    });
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new FloatingView(
        m_monitor,
        [this] {
            if (m_shell)
                m_shell->showMain(Page::monitor);
        },
        window);
    layout->addWidget(m_view);
    window->setFixedSize(window->sizeHint());

    const auto saved = parseFrame(Defaults::standard().string(QString::fromLatin1(frameKey)).value_or(QString()));
    window->move(saved ? saved->topLeft() : placement(window->size()));
    m_panel = window;
}

bool FloatingPanel::buttonsOnLeft(const QString& layout)
{
    const QString left = layout.section(u':', 0, 0);
    const QString right = layout.section(u':', 1);
    const auto hasButton = [](const QString& side) {
        for (const QString& item : side.split(u',', Qt::SkipEmptyParts)) {
            const QString name = item.trimmed();
            if (name == u"close" || name == u"minimize" || name == u"maximize")
                return true;
        }
        return false;
    };
    return hasButton(left) && !hasButton(right);
}

QPoint FloatingPanel::placement(const QRect& area, const QSize& size, bool buttonsOnLeft)
{
    // The designed platform puts a window's buttons at its top left and this panel at
    // the screen's top right, clear of the buttons and of the main window's sidebar
    // with its search field. With the buttons at the top right, the one corner that
    // covers neither the buttons, the search field nor a page's buttons (its scan at
    // the top right, its footer's action at the bottom right) is the bottom left,
    // over the lower end of the sidebar.
    if (buttonsOnLeft)
        return {area.x() + area.width() - size.width() - inset, area.y() + inset};
    return {area.x() + inset, area.y() + area.height() - size.height() - inset};
}

QPoint FloatingPanel::placement(const QSize& size) const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {0, 0};
    const QString schema = QStringLiteral("org.gnome.desktop.wm.preferences");
    const QString key = QStringLiteral("button-layout");
    QString layout;
    if (GioSettings::has(schema, key))
        layout = GioSettings::get(schema, key).value_or(QVariant()).toString();
    return placement(screen->availableGeometry(), size, buttonsOnLeft(layout));
}

void FloatingPanel::saveFrame()
{
    if (!m_panel)
        return;
    const QScreen* screen = m_panel->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    Defaults::standard().set(QString::fromLatin1(frameKey), frameText(m_panel->geometry(), area));
}

QString FloatingPanel::frameText(const QRect& frame, const QRect& screen)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(screen.x())
        .arg(screen.y())
        .arg(screen.width())
        .arg(screen.height());
}

std::optional<QRect> FloatingPanel::parseFrame(const QString& text)
{
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        // Coordinates far beyond any screen are damage, not a place.
        if (!ok || std::abs(values[i]) > 1'000'000)
            return std::nullopt;
    }
    const QRect frame(values[0], values[1], std::max(values[2], 1), std::max(values[3], 1));
    // A place on a screen that is no longer attached is no place: the window would be
    // out of reach. It must show at least a corner on some screen.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(frame);
        if (seen.width() >= std::min(frame.width(), 20) && seen.height() >= std::min(frame.height(), 20))
            return frame;
    }
    return std::nullopt;
}
