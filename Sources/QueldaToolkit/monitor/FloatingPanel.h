#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

class FloatingView;
class MonitorShell;
class QTimer;
class QWidget;
class SystemMonitor;

// The owner of the floating statistics window: a small frameless tool window that
// stays above other windows on every workspace, never takes the focus, and is
// dragged from anywhere. It is built on first show and then only hidden and shown
// again. Its place is kept in the user defaults under "NSWindow Frame
// FloatingMonitor" after each move; without one it first shows 20 points in from
// a corner of the primary screen's available area that a maximised main window
// keeps free of controls: the top right where this desktop puts a window's
// title-bar buttons on the left, else the bottom left. The application
// calls sync() at launch, right after the live monitor starts, and after every
// change of the user defaults. Main thread only.
class FloatingPanel : public QObject {
    Q_OBJECT
public:
    static constexpr auto frameKey = "NSWindow Frame FloatingMonitor";
    static constexpr int inset = 20;

    static FloatingPanel& shared();
    explicit FloatingPanel(SystemMonitor& monitor, QObject* parent = nullptr);
    ~FloatingPanel() override;

    // Where "打开主窗口" of the window's menu leads; set when the monitor is registered.
    void setShell(MonitorShell* shell) { m_shell = shell; }

    // Shows the window when "showFloating" is true; otherwise hides it when it exists.
    void sync();
    // Builds the window on first use and brings it to the front without activating it.
    void show();

    // The window, or nullptr before the first show.
    QWidget* panel() const { return m_panel; }
    FloatingView* view() const { return m_view; }

    // The saved frame's text ("x y w h sx sy sw sh": the window, then the available
    // area of its screen) and the window's rectangle read back from it.
    static QString frameText(const QRect& frame, const QRect& screen);
    static std::optional<QRect> parseFrame(const QString& text);

    // Whether a window manager's button layout ("appmenu:minimize,maximize,close",
    // GNOME's form: the buttons left of the colon, then those right of it) puts the
    // window's buttons on the left. Without a layout they are on the right, where
    // most desktops put them.
    static bool buttonsOnLeft(const QString& layout);
    // The first place of a window of `size` in the available `area`.
    static QPoint placement(const QRect& area, const QSize& size, bool buttonsOnLeft);

private:
    void build();
    QPoint placement(const QSize& size) const;
    void saveFrame();

    SystemMonitor& m_monitor;
    MonitorShell* m_shell = nullptr;
    QPointer<QWidget> m_panel;
    FloatingView* m_view = nullptr;
    QTimer* m_save = nullptr;
};
