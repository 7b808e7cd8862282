#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;
class QWidget;

// The menu-bar item: a tray icon shown while "showMenuBar" is true, on desktops
// that have a tray. Clicking it opens the panel: the sections the subsystems
// registered (MenuBarSections) in a frameless popup under the icon; without any
// section it brings the main window forward. Its context menu holds the entry for
// the main window and "退出". Where the desktop has no tray, that is said once on
// the standard error.
class MenuBarItem : public QObject {
    Q_OBJECT
public:
    explicit MenuBarItem(QObject* parent = nullptr);
    bool isShown() const;
    // The item's context menu; the caller owns it.
    static QMenu* makeMenu();
    // The popup holding every registered section, top to bottom, or nullptr when
    // none is registered; the caller owns it.
    static QWidget* makePanel();

private:
    void sync();
    void openPanel();

    QSystemTrayIcon* m_tray = nullptr;
    bool m_toldNoTray = false;
};
