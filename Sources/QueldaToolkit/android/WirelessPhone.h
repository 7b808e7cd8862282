#pragma once

#include <QString>

#include <optional>

// A phone announcing wireless debugging on the local network.
struct WirelessPhone {
    QString instance;                   // the announced service name, "adb-…"
    std::optional<QString> pairing;     // "address:port" of its pairing service
    std::optional<QString> connect;     // "address:port" of its connect service

    const QString& id() const { return instance; }
    friend bool operator==(const WirelessPhone&, const WirelessPhone&) = default;
};
