#include "UpdateSettings.h"

#include "Localization.h"
#include "SettingsRow.h"
#include "Updater.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

UpdateSettings::UpdateSettings(Updater& updater, QWidget* parent)
    : QWidget(parent)
    , m_updater(updater)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!updater.configured()) {
        layout->addWidget(SettingsRow::value(L("更新"), L("开发版本，未配置更新地址")));
        return;
    }
    m_automatic = new QCheckBox(L("自动检查更新"), this);
    m_check = new QPushButton(L("检查更新…"), this);
    layout->addWidget(m_automatic);
    layout->addWidget(m_check, 0, Qt::AlignLeft);
    connect(m_automatic, &QCheckBox::toggled, &updater, &Updater::setAutomaticallyChecks);
    connect(m_check, &QPushButton::clicked, &updater, &Updater::checkForUpdates);
    connect(&updater, &Updater::changed, this, &UpdateSettings::sync);
    sync();
}

void UpdateSettings::sync()
{
    const QSignalBlocker block(m_automatic);
    m_automatic->setChecked(m_updater.automaticallyChecks());
    m_check->setEnabled(m_updater.canCheck());
}
