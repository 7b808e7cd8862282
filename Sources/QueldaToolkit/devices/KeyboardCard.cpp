/*
 * Edits one keyboard's stored profile through the card's switch and two controls. A user change
 * goes through edit, which takes the profile from the device manager, alters one field and hands
 * it back; the manager's keyboardProfilesChanged signal runs sync, which sets the controls from
 * what is stored. The m_syncing flag, raised during sync, keeps its own writes to the controls
 * from being stored as user edits.
 */
#include "KeyboardCard.h"

#include "DeviceManager.h"
#include "Localization.h"
#include "Style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

QString noKeyMappings()
{
    return L("这个桌面上没有办法改键：本应用通过 GNOME 的输入源设置或 X11 的 setxkbmap 改键。");
}

} // namespace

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
    // Each entry carries its action as an int, so the handler and sync find it by value, whatever
    // its position or title.
    for (const CapsLockAction action : CapsLockActions::allCases())
        m_caps->addItem(CapsLockActions::title(action), int(action));
    row->addWidget(label);
    row->addWidget(m_caps);
    row->addStretch(1);
    m_capsRow->setMaximumWidth(320);
    // Index -1 means nothing is selected, as when findData in sync finds no match; there is no
    // action to store then.
    connect(m_caps, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        const auto action = CapsLockAction(m_caps->itemData(index).toInt());
        edit([action](KeyboardProfile& p) { p.capsLock = action; });
    });
    addContent(m_capsRow);

    m_reachNote = Style::label(QString(), Style::Text::caption, this, true);
    m_reachNote->setObjectName(QStringLiteral("reachNote"));
    m_reachNote->setWordWrap(true);
    addContent(m_reachNote);
    // Where nothing takes key mappings, the controls say so rather than pretend: in
    // their tooltips and, for whoever never hovers, in the note under them.
    if (m_dm.keyboardReach() == KeyboardMirror::Reach::none) {
        const QString why = noKeyMappings();
        for (QWidget* w : {static_cast<QWidget*>(m_swap), static_cast<QWidget*>(m_caps)}) {
            w->setEnabled(false);
            w->setToolTip(why);
        }
    }

    connect(&m_dm, &DeviceManager::keyboardProfilesChanged, this, &KeyboardCard::sync);
    // Comes last because sync touches all the controls built above.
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
    // For a keyboard with no stored profile, value() gives a default one, so its first change
    // stores a profile with the other fields at their defaults.
    KeyboardProfile profile = m_dm.keyboardProfiles().value(m_device.id);
    change(profile);
    m_dm.setKeyboardProfile(m_device.id, profile);
}

void KeyboardCard::sync()
{
    m_syncing = true;
    const auto it = m_dm.keyboardProfiles().constFind(m_device.id);
    const bool enabled = it != m_dm.keyboardProfiles().constEnd() && it->enabled;
    // Turning the switch off alters only the enabled flag, so the swap and Caps Lock values are
    // still set here, hidden, and show again when it is turned back on.
    const KeyboardProfile p = it != m_dm.keyboardProfiles().constEnd() ? *it : KeyboardProfile{};
    showCustomized(enabled);
    m_swap->setVisible(enabled);
    m_capsRow->setVisible(enabled);
    m_swap->setChecked(p.swapCommandOption);
    QString reach;
    if (m_dm.keyboardReach() == KeyboardMirror::Reach::none) {
        reach = noKeyMappings();
    } else if (m_dm.keyboardReach() == KeyboardMirror::Reach::everyKeyboard) {
        reach = L("GNOME 把这些设置用在所有键盘上。");
        if (const QString deciding = m_dm.decidingKeyboard(); !deciding.isEmpty())
            reach += L("几只键盘的设置不同，现在所有键盘用的是“{0}”的设置。", deciding);
    }
    m_reachNote->setText(reach);
    // The note explains settings that are hidden while the profile is off, so it hides with them.
    m_reachNote->setVisible(enabled && !reach.isEmpty());
    m_caps->setCurrentIndex(m_caps->findData(int(p.capsLock)));
    m_syncing = false;
}
