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

void bind(QAbstractButton* button, const QString& url)
{
    if (!SettingsPanes::command(url)) {
        button->setEnabled(false);
        button->setToolTip(unavailableText(url));
        return;
    }
    QObject::connect(button, &QAbstractButton::clicked, button, [url] { SettingsPanes::open(url); });
}

} // namespace SettingsLink
