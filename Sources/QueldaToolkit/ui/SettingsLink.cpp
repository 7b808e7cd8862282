#include "SettingsLink.h"

#include "Localization.h"
#include "SettingsPanes.h"

#include <QAbstractButton>

namespace SettingsLink {

QString unavailableText(const QString& url)
{
    const QString name = SettingsPanes::settingName(url);
    return name.isEmpty() ? L("这台电脑的桌面没有对应的设置页面。") : L("这台电脑的桌面没有“{0}”的设置页面。", L(name));
}

QString bind(QAbstractButton* button, const QString& url)
{
    if (!SettingsPanes::command(url)) {
        const QString why = unavailableText(url);
        button->setEnabled(false);
        button->setToolTip(why);
        return why;
    }
    QObject::connect(button, &QAbstractButton::clicked, button, [url] { SettingsPanes::open(url); });
    return {};
}

} // namespace SettingsLink
