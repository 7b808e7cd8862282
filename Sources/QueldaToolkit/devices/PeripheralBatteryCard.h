#pragma once

#include "Card.h"
#include "Style.h"

class PeripheralBatteries;
class QLabel;

// The card "外设电量" of the battery and devices pages: one battery row per
// peripheral the collector lists, or a note on what shows here when it lists none.
class PeripheralBatteryCard : public Card {
    Q_OBJECT
public:
    PeripheralBatteryCard(PeripheralBatteries& batteries, Style::Text noteStyle, QWidget* trailing = nullptr,
                          QWidget* parent = nullptr);

    // The rows shown, as "name percent%" (tests).
    QStringList rowTexts() const;
    bool showsNote() const;

private:
    void sync();

    PeripheralBatteries& m_batteries;
    QLabel* m_note;
    QWidget* m_rows;
};
