#include "SharingServices.h"

#include <QHash>

namespace SharingServices {

namespace {

QHash<QString, std::shared_ptr<SharingService>>& services()
{
    static QHash<QString, std::shared_ptr<SharingService>> table;
    return table;
}

} // namespace

SharingService* named(const QString& name)
{
    return services().value(name).get();
}

void install(const QString& name, std::shared_ptr<SharingService> service)
{
    if (service)
        services().insert(name, std::move(service));
    else
        services().remove(name);
}

} // namespace SharingServices
