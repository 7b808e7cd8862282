#pragma once

#include "InputDevice.h"
#include "MouseProfile.h"
#include "ProfileCard.h"

#include <functional>

class DeviceManager;
class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

// The settings card of one mouse: its name, what kind of mouse it is, the switch
// that puts it under its own profile and, while that is on, every setting of the
// profile. The card holds nothing of its own: it shows the manager's profile of the
// mouse and stores each change at once through the manager (sliders on every step
// of a drag). Apple mice scroll by touch, so their scroll and button rows are left
// out.
class MouseCard : public ProfileCard {
    Q_OBJECT
public:
    MouseCard(const InputDevice& device, DeviceManager& dm, QWidget* parent = nullptr);

    const InputDevice& device() const { return m_device; }

private:
    void setCustomized(bool on) override;
    void sync();
    // Stores the profile with one field changed.
    void edit(const std::function<void(MouseProfile&)>& change);
    QWidget* slider(QSlider** slider, QLabel** value, int minimum, int maximum);
    QComboBox* actionPicker(ButtonAction MouseProfile::*field);

    InputDevice m_device;
    DeviceManager& m_dm;

    QWidget* m_settings;
    QCheckBox* m_acceleration;
    QWidget* m_speedRow;
    QLabel* m_speedLabel;
    QSlider* m_speed;
    QLabel* m_speedValue;
    QLabel* m_linearNote;
    QLabel* m_reachNote = nullptr;
    QCheckBox* m_reverse = nullptr;
    QCheckBox* m_smooth = nullptr;
    QSlider* m_scrollSpeed = nullptr;
    QLabel* m_scrollSpeedValue = nullptr;
    QList<QPair<QComboBox*, ButtonAction MouseProfile::*>> m_pickers;
};
