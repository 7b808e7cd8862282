#pragma once

#include "Localization.h"

#include <QString>

#include <optional>

// One row of an action enumeration's table: the case, its stored raw value and the
// Chinese title that is its own localisation key. The enumerations list their rows
// in declared order, so a case's row is at its own index.
template <typename Action>
struct ActionRow {
    Action action;
    const char* raw;
    const char* title;
};

namespace ActionTable {

template <typename Action, std::size_t N>
QString rawValue(const ActionRow<Action> (&rows)[N], Action action)
{
    return QString::fromLatin1(rows[std::size_t(action)].raw);
}

template <typename Action, std::size_t N>
std::optional<Action> fromRawValue(const ActionRow<Action> (&rows)[N], const QString& raw)
{
    for (const ActionRow<Action>& row : rows) {
        if (raw == QLatin1String(row.raw))
            return row.action;
    }
    return std::nullopt;
}

template <typename Action, std::size_t N>
QString title(const ActionRow<Action> (&rows)[N], Action action)
{
    return L(QString::fromUtf8(rows[std::size_t(action)].title));
}

} // namespace ActionTable
