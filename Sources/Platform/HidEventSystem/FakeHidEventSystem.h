/*
 * Keeps each service's properties in one map, which the tests fill and inspect directly and which
 * the overridden methods read and write. Making the list unavailable affects services() alone:
 * properties can still be read and set.
 */
#pragma once

#include "HidEventSystem.h"

#include <QVariantMap>

#include <map>

// Service clients the tests set up, counting every property write.
class FakeHidEventSystem final : public HidEventSystem {
public:
    // Replaces whatever the service held before.
    void addService(Service service, const QVariantMap& properties) { m_services[service] = properties; }
    void setAvailable(bool available) { m_available = available; }
    // Changes a property as another program would, without counting it.
    void changeFromOutside(Service service, const QString& key, const QVariant& value)
    {
        m_services[service].insert(key, value);
    }
    // An unknown service and an unknown key both give an invalid variant, where property() gives
    // nothing.
    QVariant value(Service service, const QString& key) const
    {
        const auto it = m_services.find(service);
        return it == m_services.end() ? QVariant() : it->second.value(key);
    }
    int writes() const { return m_writes; }

    std::optional<QList<Service>> services() override
    {
        if (!m_available)
            return std::nullopt;
        QList<Service> out;
        // The map yields services by ascending number, not in the order they were added.
        for (const auto& [service, properties] : m_services)
            out.append(service);
        return out;
    }
    std::optional<QVariant> property(Service service, const QString& key) override
    {
        const auto it = m_services.find(service);
        if (it == m_services.end() || !it->second.contains(key))
            return std::nullopt;
        return it->second.value(key);
    }
    void setProperty(Service service, const QString& key, const QVariant& value) override
    {
        // Counts a write of an unchanged value too; an unknown service is created by it.
        ++m_writes;
        m_services[service].insert(key, value);
    }

private:
    std::map<Service, QVariantMap> m_services;
    bool m_available = true;
    int m_writes = 0;
};
