// SPBluetoothDataType from BlueZ on the system bus: every connected device is one
// object in "device_connected", with the level its battery service reports as the
// text "<n>%" under "device_batteryLevelMain", as the tool prints it.

#include "SystemProfiler.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QJsonObject>

namespace {

using ManagedObjects = QMap<QDBusObjectPath, QMap<QString, QVariantMap>>;

} // namespace

Q_DECLARE_METATYPE(ManagedObjects)

namespace SystemProfiler {

QJsonArray bluetoothFrom(const BluezObjects& objects)
{
    QJsonArray connected;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const QVariantMap device = it.value().value(QStringLiteral("org.bluez.Device1"));
        const QVariant isConnected = device.value(QStringLiteral("Connected"));
        if (isConnected.typeId() != QMetaType::Bool || !isConnected.toBool())
            continue;
        QVariant name = device.value(QStringLiteral("Alias"));
        if (name.typeId() != QMetaType::QString || name.toString().isEmpty())
            name = device.value(QStringLiteral("Name"));
        if (name.typeId() != QMetaType::QString || name.toString().isEmpty())
            continue;
        QJsonObject properties;
        const QVariant level =
            it.value().value(QStringLiteral("org.bluez.Battery1")).value(QStringLiteral("Percentage"));
        if (level.typeId() == QMetaType::UChar && level.toUInt() <= 100)
            properties.insert(QStringLiteral("device_batteryLevelMain"), QString::number(level.toUInt()) + u'%');
        connected.append(QJsonObject{{name.toString(), properties}});
    }
    if (connected.isEmpty())
        return {};
    return QJsonArray{QJsonObject{{QStringLiteral("device_connected"), connected}}};
}

QJsonArray bluetooth()
{
    static const int registered = [] {
        qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
        qDBusRegisterMetaType<ManagedObjects>();
        return 0;
    }();
    Q_UNUSED(registered);
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {};
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                                             QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                             QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1
        || reply.signature() != QLatin1String("a{oa{sa{sv}}}"))
        return {};
    ManagedObjects managed;
    reply.arguments().first().value<QDBusArgument>() >> managed;
    BluezObjects objects;
    for (auto it = managed.cbegin(); it != managed.cend(); ++it)
        objects.insert(it.key().path(), it.value());
    return bluetoothFrom(objects);
}

} // namespace SystemProfiler
