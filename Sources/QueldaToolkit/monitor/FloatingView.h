#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class SystemMonitor;

// The floating window's content: processor, memory and temperature figures above
// the upload and download rates, 210 wide, on the window colour in a rounded
// rectangle with a faint border. Its context menu opens the main window on the
// monitor page ("打开主窗口") or turns the window off ("关闭悬浮窗", which writes
// false to "showFloating").
class FloatingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int viewWidth = 210;
    static constexpr qreal radius = 12;

    FloatingView(SystemMonitor& monitor, std::function<void()> openMain, QWidget* parent = nullptr);

    QString cpuText() const;
    QString memoryText() const;
    QColor memoryColor() const;
    QString temperatureText() const;
    QString upText() const;
    QString downText() const;

    // The context menu's two actions.
    void openMainWindow();
    void closeWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void refresh();

    SystemMonitor& m_monitor;
    std::function<void()> m_openMain;
    QLabel* m_cpu;
    QLabel* m_memory;
    QLabel* m_temperature;
    QLabel* m_up;
    QLabel* m_down;
};
