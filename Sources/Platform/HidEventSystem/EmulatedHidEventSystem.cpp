/*
 * Serves two kinds of property: a device's own come from the HID manager, the settings from a map
 * in memory that the constructor fills from the property list. Reading and writing a setting both
 * go through storeKey(), so two devices with equal numbers share one entry. A change reaches the
 * map first, so it can be read back at once; then a copy of the whole map goes to the writer.
 */
#include "EmulatedHidEventSystem.h"

#include "HidManager.h"
#include "Plist.h"
#include "Roots.h"

namespace {

const QString vendorKey = QStringLiteral("VendorID");
const QString productKey = QStringLiteral("ProductID");
const QString pageKey = QStringLiteral("PrimaryUsagePage");
const QString usageKey = QStringLiteral("PrimaryUsage");

} // namespace

EmulatedHidEventSystem::EmulatedHidEventSystem(const HidManager& devices, const QString& stateFile,
                                               DeferredWriter::Mode writes)
    : m_devices(devices)
    , m_file(stateFile)
    , m_writer(writes)
{
    // The file is ours, but a user may have edited it: whatever is not a dictionary
    // of dictionaries is left out.
    const QVariantMap stored = Plist::readDictionary(m_file).value_or(QVariantMap{});
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.value().typeId() == QMetaType::QVariantMap)
            m_store.insert(it.key(), it.value());
    }
}

QString EmulatedHidEventSystem::defaultStateFile()
{
    return Roots::inHome(QStringLiteral("Library/Application Support/QueldaToolkit/HIDEventSystem.plist"));
}

const QStringList& EmulatedHidEventSystem::settingKeys()
{
    static const QStringList keys{QStringLiteral("HIDMouseAcceleration"), QStringLiteral("UserKeyMapping")};
    return keys;
}

std::optional<QList<HidEventSystem::Service>> EmulatedHidEventSystem::services()
{
    QList<Service> out;
    for (const HidManager::Device device : m_devices.devices())
        out.append(Service(device));
    return out;
}

// A device that lacks one of the four numbers has no key: its settings read as absent, and writes
// to them are dropped.
std::optional<QString> EmulatedHidEventSystem::storeKey(Service service) const
{
    QStringList parts;
    for (const QString& key : {vendorKey, productKey, pageKey, usageKey}) {
        const auto value = HidManager::integer(m_devices.property(HidManager::Device(service), key));
        if (!value)
            return std::nullopt;
        parts.append(QString::number(*value));
    }
    return parts.join(u':');
}

std::optional<QVariant> EmulatedHidEventSystem::property(Service service, const QString& key)
{
    if (!settingKeys().contains(key))
        return m_devices.property(HidManager::Device(service), key);
    const auto store = storeKey(service);
    if (!store)
        return std::nullopt;
    // A device without an entry gives an invalid variant, whose toMap() is an empty map, so it
    // needs no case of its own.
    const QVariantMap settings = m_store.value(*store).toMap();
    if (!settings.contains(key))
        return std::nullopt;
    return settings.value(key);
}

void EmulatedHidEventSystem::setProperty(Service service, const QString& key, const QVariant& value)
{
    const auto store = storeKey(service);
    if (!settingKeys().contains(key) || !store)
        return;
    QVariantMap settings = m_store.value(*store).toMap();
    settings.insert(key, value);
    m_store.insert(*store, settings);
    // The lambda holds copies of the path and the map, so a write in the background does not read
    // members that the next change may alter.
    m_writer.submit([file = m_file, snapshot = m_store] { Plist::writeFile(file, snapshot, Plist::Format::Xml); });
}
