#include "CapsLockAction.h"

#include "ActionTable.h"

namespace CapsLockActions {

namespace {

constexpr ActionRow<CapsLockAction> rows[] = {
    {CapsLockAction::none, "none", "保持原样"},
    {CapsLockAction::escape, "escape", "改为 Esc"},
    {CapsLockAction::control, "control", "改为 Control"},
    {CapsLockAction::disabled, "disabled", "禁用"},
};

} // namespace

const std::array<CapsLockAction, 4>& allCases()
{
    static constexpr std::array<CapsLockAction, 4> cases{CapsLockAction::none, CapsLockAction::escape,
                                                         CapsLockAction::control, CapsLockAction::disabled};
    return cases;
}

QString rawValue(CapsLockAction action)
{
    return ActionTable::rawValue(rows, action);
}
std::optional<CapsLockAction> fromRawValue(const QString& raw)
{
    return ActionTable::fromRawValue(rows, raw);
}
QString title(CapsLockAction action)
{
    return ActionTable::title(rows, action);
}

} // namespace CapsLockActions
