#pragma once

#include "Card.h"

#include <functional>

class AndroidManager;
class QLabel;
class QPushButton;

// The selected phone at a glance: its name, Android version, battery, storage and
// screen, and the one-click phone actions.
class AndroidOverviewCard : public Card {
    Q_OBJECT
public:
    // `pickAPK` asks for APK files to install (the page owns that panel).
    AndroidOverviewCard(AndroidManager& manager, std::function<void()> pickAPK, QWidget* parent = nullptr);

    void refresh();

    // The battery figure: "87%", then " · 充电中", then " · 32°C".
    static QString batteryText(int level, bool charging, std::optional<double> temperature);

private:
    void rebuildFigures();

    AndroidManager& m_manager;
    QWidget* m_figures;
    QWidget* m_loading;
    QWidget* m_actions;
    QPushButton* m_mirror;
    QLabel* m_hint;
};
