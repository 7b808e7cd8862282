#pragma once

#include <QString>

#include <array>
#include <optional>

// What Caps Lock does on a keyboard with an enabled profile. The raw value is the
// stored text; allCases is the order of the picker.
enum class CapsLockAction { none, escape, control, disabled };

namespace CapsLockActions {
const std::array<CapsLockAction, 4>& allCases();
QString rawValue(CapsLockAction action);
std::optional<CapsLockAction> fromRawValue(const QString& raw);
// The localised title.
QString title(CapsLockAction action);
} // namespace CapsLockActions
