#pragma once

#include "Card.h"

class ChargeLimit;
class QLabel;
class QPushButton;
class QSlider;
class Switch;

// The battery page's card of the charge limit: the install form while the helper is
// not installed; once it is, the limit slider (50 to 95 in steps of 5), its on/off
// switch and the uninstall button; the last failure in red below either form. Where
// nothing on this machine can hold the battery at a limit, the card says so instead
// of offering one: the install button is disabled and no limit is shown.
class ChargeLimitCard : public Card {
    Q_OBJECT
public:
    explicit ChargeLimitCard(ChargeLimit& controller, QWidget* parent = nullptr);

    // What a person sees, for tests.
    bool showsControls() const;
    bool showsLimit() const;
    QString noteText() const;
    int sliderValue() const;
    QString valueText() const;
    bool enabledSwitchOn() const;
    QString errorText() const;

private:
    void sync();
    void slide(int value);

    ChargeLimit& m_c;
    QWidget* m_controls;
    QWidget* m_limitRow;
    QWidget* m_installForm;
    QLabel* m_note;
    QSlider* m_slider;
    QLabel* m_value;
    Switch* m_enabled;
    QPushButton* m_uninstall;
    QPushButton* m_install;
    QLabel* m_error;
    bool m_syncing = false;
};
