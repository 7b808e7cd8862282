#include "KeyboardCard.h"

#include "DeviceManager.h"
#include "Localization.h"
#include "Style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

KeyboardCard::KeyboardCard(const InputDevice& device, DeviceManager& dm, QWidget* parent)
    : ProfileCard(device.name, parent)
    , m_device(device)
    , m_dm(dm)
{
    auto* kind = Style::label(L("键盘"), Style::Text::caption, this, true);
    kind->setObjectName(QStringLiteral("subtitle"));
    addContent(kind);

    m_swap = new QCheckBox(L("互换 Command 和 Option（适合 Windows 键盘：Win 键当 Command 用）"), this);
    m_swap->setObjectName(QStringLiteral("swapCommandOption"));
    connect(m_swap, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](KeyboardProfile& p) { p.swapCommandOption = on; }); });
    addContent(m_swap);

    m_capsRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_capsRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = Style::label(L("Caps Lock 键"), Style::Text::body, m_capsRow);
    m_caps = new QComboBox(m_capsRow);
    m_caps->setObjectName(QStringLiteral("capsLock"));
    label->setBuddy(m_caps);
    for (const CapsLockAction action : CapsLockActions::allCases())
        m_caps->addItem(CapsLockActions::title(action), int(action));
    row->addWidget(label);
    row->addWidget(m_caps);
    row->addStretch(1);
    m_capsRow->setMaximumWidth(320);
    connect(m_caps, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        const auto action = CapsLockAction(m_caps->itemData(index).toInt());
        edit([action](KeyboardProfile& p) { p.capsLock = action; });
    });
    addContent(m_capsRow);

    connect(&m_dm, &DeviceManager::keyboardProfilesChanged, this, &KeyboardCard::sync);
    sync();
}

void KeyboardCard::setCustomized(bool on)
{
    edit([on](KeyboardProfile& p) { p.enabled = on; });
}

void KeyboardCard::edit(const std::function<void(KeyboardProfile&)>& change)
{
    if (m_syncing)
        return;
    KeyboardProfile profile = m_dm.keyboardProfiles().value(m_device.id);
    change(profile);
    m_dm.setKeyboardProfile(m_device.id, profile);
}

void KeyboardCard::sync()
{
    m_syncing = true;
    const auto it = m_dm.keyboardProfiles().constFind(m_device.id);
    const bool enabled = it != m_dm.keyboardProfiles().constEnd() && it->enabled;
    const KeyboardProfile p = it != m_dm.keyboardProfiles().constEnd() ? *it : KeyboardProfile{};
    showCustomized(enabled);
    m_swap->setVisible(enabled);
    m_capsRow->setVisible(enabled);
    m_swap->setChecked(p.swapCommandOption);
    m_caps->setCurrentIndex(m_caps->findData(int(p.capsLock)));
    m_syncing = false;
}
