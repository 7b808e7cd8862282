#pragma once

#include <QMainWindow>

class AppState;
class ContentView;

// The main window (identifier "main"): the content view, at least 960 × 600.
// Closing it hides it; whether the application then quits is the last-window rule.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppState& state, QWidget* parent = nullptr);
    ContentView* content() const { return m_content; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ContentView* m_content;
};
