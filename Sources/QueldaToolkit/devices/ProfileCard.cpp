#include "ProfileCard.h"

#include "Localization.h"
#include "Switch.h"

ProfileCard::ProfileCard(const QString& deviceName, QWidget* parent)
    : Card(deviceName, nullptr, parent)
{
    m_switch = new Switch(L("自定义"), this);
    m_switch->setObjectName(QStringLiteral("enabled"));
    setTrailing(m_switch);
    connect(m_switch, &Switch::toggled, this, [this](bool on) {
        if (!m_syncing)
            setCustomized(on);
    });
}

void ProfileCard::showCustomized(bool on)
{
    const bool syncing = m_syncing;
    m_syncing = true;
    m_switch->setChecked(on);
    m_syncing = syncing;
}
