#pragma once

#include <QObject>

class QSystemTrayIcon;

// The menu-bar item: a tray icon shown while "showMenuBar" is true, on desktops
// that have a tray. Activating it brings the main window forward.
class MenuBarItem : public QObject {
    Q_OBJECT
public:
    explicit MenuBarItem(QObject* parent = nullptr);
    bool isShown() const;

private:
    void sync();

    QSystemTrayIcon* m_tray = nullptr;
};
