/*
 * Supplies an input device's kind text, its id, and a hash over the same six fields equality
 * compares, so equal devices hash alike.
 */
#include "InputDevice.h"

QString rawValue(DeviceKind kind)
{
    return kind == DeviceKind::mouse ? QStringLiteral("mouse") : QStringLiteral("keyboard");
}

QString InputDevice::makeId(qint64 vendorID, qint64 productID, const QString& name)
{
    return QString::number(vendorID) + u':' + QString::number(productID) + u':' + name;
}

size_t qHash(const InputDevice& d, size_t seed)
{
    return qHashMulti(seed, d.id, d.name, d.vendorID, d.productID, int(d.kind), d.transport);
}
