#pragma once

#include "Card.h"

#include <optional>

class IPhoneManager;
class QLabel;
class QProgressBar;
class StatusLine;

// The card of the current device: its name, then either a hint (the information
// tool is missing, or its figures have not come) or the figures (system version,
// battery, storage), then the status line of the page's operations.
class IPhoneDeviceCard : public Card {
    Q_OBJECT
public:
    explicit IPhoneDeviceCard(IPhoneManager& manager, QWidget* parent = nullptr);

    void refresh();

    // A decimal 64-bit integer: an optional sign and digits only.
    static std::optional<qint64> integer(const QString& text);

private:
    IPhoneManager& m_manager;
    QLabel* m_hint;
    QWidget* m_figures;
    QLabel* m_system;
    QWidget* m_batteryStat;
    QLabel* m_battery;
    QWidget* m_storage;
    QProgressBar* m_storageBar;
    QLabel* m_storageText;
    StatusLine* m_status;
};
