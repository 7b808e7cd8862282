/*
 * Reduces a loosely typed property to a qint64, giving nothing for absent, non-integer or
 * unconvertible values.
 */
#include "HidManager.h"

#include "Plist.h"

std::optional<qint64> HidManager::integer(const std::optional<QVariant>& value)
{
    if (!value || !Plist::isInteger(*value))
        return std::nullopt;
    bool ok = false;
    const qint64 n = value->toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
