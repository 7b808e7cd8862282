#pragma once

#include <QString>

#include <array>
#include <optional>

// What a mouse button does when the event tap takes it over. The raw value is the
// stored text; allCases is the order of the pickers.
enum class ButtonAction { none, back, forward, missionControl, appWindows, showDesktop, desktopLeft, desktopRight };

namespace ButtonActions {
const std::array<ButtonAction, 8>& allCases();
QString rawValue(ButtonAction action);
std::optional<ButtonAction> fromRawValue(const QString& raw);
// The localised title.
QString title(ButtonAction action);
} // namespace ButtonActions
