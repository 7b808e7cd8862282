#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class Launchpad;
class LaunchpadView;
class QWheelEvent;
class QWidget;

// The full-screen launcher window: frameless, above normal windows, over the whole
// screen under the pointer, translucent where a compositor runs. It turns keys into
// the model's selection moves, Return and Escape, trackpad swipes and wheel turns
// into page turns, and closes when it loses the keyboard. Main thread.
class LaunchpadPanel : public QObject {
    Q_OBJECT
public:
    // Milliseconds of a steady clock; tests pass their own.
    using Clock = std::function<qint64()>;
    using Later = std::function<void(int ms, std::function<void()>)>;

    static LaunchpadPanel& shared();
    explicit LaunchpadPanel(Launchpad& lp, Clock clock = {}, Later later = {}, QObject* parent = nullptr);
    ~LaunchpadPanel() override;

    void show();
    void close();
    void toggle();
    bool isShown() const;
    // Runs `then` once, on the main thread's turn after the launcher's window was
    // first painted on screen (on the next turn when it already was): what a start
    // with the launcher shows besides it waits until the launcher is up.
    void afterFirstPaint(std::function<void()> then);

    // What "卸载…" opens: the main window's applications page.
    void setShowApps(std::function<void()> showApps) { m_showApps = std::move(showApps); }

    QWidget* window() const { return m_window; }
    LaunchpadView* view() const { return m_view; }

    // The virtual key code of a Qt key (Return 36, Enter 76, Escape 53, arrows
    // 123–126), or -1 for a key the launcher leaves to the search field.
    static int keyCode(int qtKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create();
    void reveal();
    void runAfterFirstPaint();
    bool key(int code);
    void scroll(const QWheelEvent& event);

    Launchpad& m_lp;
    Clock m_clock;
    Later m_later;
    QPointer<QWidget> m_window;
    LaunchpadView* m_view = nullptr;
    bool m_monitor = false;
    bool m_resignObserver = false;
    bool m_awaiting = false; // a show waits for the model's first list
    bool m_painted = false;  // the window was painted on screen once
    QList<std::function<void()>> m_afterFirstPaint;
    qint64 m_closedAt;
    double m_scrollSum = 0;
    qint64 m_lastWheel;
    std::function<void()> m_showApps;
};
