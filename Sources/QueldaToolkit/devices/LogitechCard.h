#pragma once

#include "Card.h"

#include <QList>

#include <memory>
#include <optional>

class LogitechMouse;
class QGridLayout;
class QLabel;
class QSlider;
class SegmentedPicker;

// The hardware card of one HID++ mouse: its name, battery level, a DPI slider over the
// resolutions the mouse offers, its report rates as segments, and a refresh button; or,
// while the mouse sleeps, only a note saying how to wake it. The card holds no device
// logic: it shows the mouse's fields and calls its operations.
class LogitechCard : public Card {
    Q_OBJECT
public:
    explicit LogitechCard(std::shared_ptr<LogitechMouse> mouse, QWidget* parent = nullptr);

    const std::shared_ptr<LogitechMouse>& mouse() const { return m_mouse; }
    // The slider position while the user drags it; absent otherwise.
    std::optional<int> dpiDraft() const { return m_dpiDraft; }

private:
    void sync();
    void syncRates();
    void draft(int position);
    void commitDpi();

    std::shared_ptr<LogitechMouse> m_mouse;
    std::optional<int> m_dpiDraft;
    bool m_syncing = false;

    QLabel* m_asleepText;
    QWidget* m_awake;
    QGridLayout* m_grid;
    QLabel* m_batteryLabel;
    QLabel* m_batteryValue;
    QLabel* m_dpiLabel;
    QWidget* m_dpiRow;
    QSlider* m_slider;
    QLabel* m_dpiNumber;
    QLabel* m_rateLabel;
    SegmentedPicker* m_rates = nullptr; // made for the mouse's list of rates
    QList<int> m_shownRates;
};
