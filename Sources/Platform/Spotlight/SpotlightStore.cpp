#include "SpotlightStore.h"

#include "Plist.h"
#include "Roots.h"

namespace SpotlightStore {

QString storePath()
{
    return Roots::system(QStringLiteral("/var/db/Spotlight/LastUsedDates.plist"));
}

std::optional<QDateTime> lastUsed(const QString& path)
{
    const auto store = Plist::readDictionary(storePath());
    if (!store)
        return std::nullopt;
    const QVariant value = store->value(Roots::logical(path));
    if (value.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return value.toDateTime().toUTC();
}

} // namespace SpotlightStore
