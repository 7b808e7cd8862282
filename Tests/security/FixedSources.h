#pragma once

#include "NetworkTools.h"

// Sources of the network model that answer with the given state and read nothing
// of this machine.
inline NetworkTools::Sources fixedSources(QList<NetworkState::AddressEntry> addresses = {},
                                          QList<std::pair<QString, QString>> names = {})
{
    NetworkTools::Sources s;
    s.addresses = [addresses] { return std::optional(addresses); };
    s.displayNames = [names] { return names; };
    s.wifi = [] { return std::optional<NetworkState::WiFiLink>(); };
    s.dns = [] { return QStringList(); };
    s.proxies = [] { return std::optional<QVariantMap>(); };
    s.ping = [](const QString&) { return QString(); };
    return s;
}
