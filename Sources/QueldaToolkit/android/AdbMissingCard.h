#pragma once

#include "Card.h"

class AndroidManager;
class QLabel;
class QPushButton;

// Shown while no adb tool is known: what the one-time download is, the button that
// starts it, and how the last attempt went.
class AdbMissingCard : public Card {
    Q_OBJECT
public:
    explicit AdbMissingCard(AndroidManager& manager, QWidget* parent = nullptr);

    void refresh();

private:
    AndroidManager& m_manager;
    QPushButton* m_button;
    QWidget* m_progress;
    QLabel* m_message;
};
