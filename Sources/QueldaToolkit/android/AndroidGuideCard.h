#pragma once

#include "Card.h"

class AndroidManager;
class SymbolLabel;

// Shown while the tool lists no phone: whether a phone is on the cable without USB
// debugging, and the four steps that switch it on.
class AndroidGuideCard : public Card {
    Q_OBJECT
public:
    explicit AndroidGuideCard(AndroidManager& manager, QWidget* parent = nullptr);

    void refresh();

    // One numbered step: a round badge with the number, then the text.
    static QWidget* step(int n, const QString& text, QWidget* parent = nullptr);

private:
    AndroidManager& m_manager;
    SymbolLabel* m_detected;
    QWidget* m_waiting;
};
