#pragma once

#include "AndroidDevice.h"
#include "Card.h"

class QLabel;
class SymbolLabel;

// Shown while the selected phone is listed but not usable: what to do on the phone.
class AndroidNotReadyCard : public Card {
    Q_OBJECT
public:
    explicit AndroidNotReadyCard(QWidget* parent = nullptr);

    void present(const AndroidDevice& device);

private:
    SymbolLabel* m_advice;
    QLabel* m_hint;
};
