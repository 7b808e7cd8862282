#pragma once

#include "Card.h"

class Switch;

// What the settings cards of mice and keyboards share: the device's name as the
// title (shown as it is) and the switch "自定义" that puts the device under its own
// profile. A card shows its manager's values (sync) and stores every change at once.
class ProfileCard : public Card {
    Q_OBJECT
protected:
    ProfileCard(const QString& deviceName, QWidget* parent);

    // The user turned the switch.
    virtual void setCustomized(bool on) = 0;
    // Shows the stored state; changes made while this runs are not stored.
    void showCustomized(bool on);

    // True while the card puts stored values into its controls.
    bool m_syncing = false;

private:
    Switch* m_switch;
};
