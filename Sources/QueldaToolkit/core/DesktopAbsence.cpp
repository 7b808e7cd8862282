#include "DesktopAbsence.h"

#include "DesktopSettings.h"
#include "Localization.h"
#include "SessionDesktop.h"

namespace DesktopAbsence {

QString desktopLacksIt()
{
    const QString name = SessionDesktop::name();
    return name.isEmpty() ? L("没有识别出正在运行的桌面，这项设置在这里不起作用。")
                          : L("{0} 没有这项设置，在这里不起作用。", name);
}

QString reason(const QString& domain, const QString& key)
{
    using Why = DesktopSettings::Availability::Why;
    const DesktopSettings::Availability a = DesktopSettings::availability(domain, key);
    switch (a.why) {
    case Why::bridged: return {};
    case Why::noDesktop:
    case Why::desktop: return desktopLacksIt();
    case Why::component: return L("需要 {0}，这台电脑上没有找到它的设置。", a.component);
    case Why::alwaysOn: return L("Linux 的文件管理器总是显示文件扩展名。");
    }
    return {};
}

} // namespace DesktopAbsence
