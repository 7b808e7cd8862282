#pragma once

#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

class Launchpad;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class Switch;
class WhyCaption;

// The launcher's page: open it, choose its hot key, put the Dock stub in the Dock,
// choose order, icon size and category chips, reset the custom order and bring
// hidden applications back. It holds no launcher logic: each control writes a
// setting the launcher reads or calls one operation of it.
class LauncherView : public QWidget {
    Q_OBJECT
public:
    LauncherView(Launchpad& lp, std::function<void()> openLauncher, QWidget* parent = nullptr);

    // Reads the Dock stub's state again (on appearing and after adding it).
    void refreshDock();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void addToDock();

    Launchpad& m_lp;
    std::function<void()> m_open;
    QComboBox* m_hotKey = nullptr;
    QLabel* m_hotKeyWarning = nullptr;
    QLabel* m_inDock = nullptr;
    QPushButton* m_add = nullptr;
    WhyCaption* m_addWhy = nullptr;
    QPushButton* m_reveal = nullptr;
    QLabel* m_error = nullptr;
    QComboBox* m_sort = nullptr;
    QSlider* m_iconSize = nullptr;
    QLabel* m_iconValue = nullptr;
    Switch* m_categories = nullptr;
    QPushButton* m_resetOrder = nullptr;
    QVBoxLayout* m_hiddenRows = nullptr;
    // The hidden rows' icons, read once for the life of the page.
    QHash<QString, QPixmap> m_rowIcons;
    std::optional<QString> m_stub;
    int m_lastSort = 0;
};
