#include "ButtonAction.h"

#include "ActionTable.h"

namespace ButtonActions {

namespace {

constexpr ActionRow<ButtonAction> rows[] = {
    {ButtonAction::none, "none", "保持原样"},
    {ButtonAction::back, "back", "后退"},
    {ButtonAction::forward, "forward", "前进"},
    {ButtonAction::missionControl, "missionControl", "调度中心"},
    {ButtonAction::appWindows, "appWindows", "应用程序窗口"},
    {ButtonAction::showDesktop, "showDesktop", "显示桌面"},
    {ButtonAction::desktopLeft, "desktopLeft", "切换到左边的桌面"},
    {ButtonAction::desktopRight, "desktopRight", "切换到右边的桌面"},
};

} // namespace

const std::array<ButtonAction, 8>& allCases()
{
    static constexpr std::array<ButtonAction, 8> cases{
        ButtonAction::none,       ButtonAction::back,        ButtonAction::forward,     ButtonAction::missionControl,
        ButtonAction::appWindows, ButtonAction::showDesktop, ButtonAction::desktopLeft, ButtonAction::desktopRight};
    return cases;
}

QString rawValue(ButtonAction action)
{
    return ActionTable::rawValue(rows, action);
}
std::optional<ButtonAction> fromRawValue(const QString& raw)
{
    return ActionTable::fromRawValue(rows, raw);
}
QString title(ButtonAction action)
{
    return ActionTable::title(rows, action);
}

} // namespace ButtonActions
