#pragma once

#include "InputDevice.h"
#include "KeyboardProfile.h"
#include "ProfileCard.h"

#include <functional>

class DeviceManager;
class QCheckBox;
class QComboBox;
class QLabel;

// The settings card of one keyboard: its name, the switch that puts it under its own
// profile and, while that is on, swapping Command and Option and the Caps Lock
// choice. Nothing is stored for a keyboard until one of its controls changes.
class KeyboardCard : public ProfileCard {
    Q_OBJECT
public:
    KeyboardCard(const InputDevice& device, DeviceManager& dm, QWidget* parent = nullptr);

    const InputDevice& device() const { return m_device; }

private:
    void setCustomized(bool on) override;
    void sync();
    void edit(const std::function<void(KeyboardProfile&)>& change);

    InputDevice m_device;
    DeviceManager& m_dm;

    QCheckBox* m_swap;
    QWidget* m_capsRow;
    QComboBox* m_caps;
    // What the desktop does with the settings (all keyboards alike under GNOME).
    QLabel* m_reachNote;
};
