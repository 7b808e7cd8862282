#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;

// The menu-bar item: a tray icon shown while "showMenuBar" is true, on desktops
// that have a tray. Activating it brings the main window forward; its menu holds
// the entry for the main window, the sections the subsystems registered
// (MenuBarSections) and "退出".
class MenuBarItem : public QObject {
    Q_OBJECT
public:
    explicit MenuBarItem(QObject* parent = nullptr);
    bool isShown() const;
    // The item's menu; the caller owns it.
    static QMenu* makeMenu();

private:
    void sync();

    QSystemTrayIcon* m_tray = nullptr;
};
