#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A phone announcing wireless debugging on the local network.
struct WirelessPhone {
    QString instance;               // the announced service name, "adb-…"
    std::optional<QString> pairing; // "address:port" of its pairing service
    std::optional<QString> connect; // "address:port" of its connect service

    const QString& id() const { return instance; }
    // The phone's serial inside its service name.
    QString serial() const { return serialOf(instance); }

    // A service name is "adb-", the serial (which may hold "-" itself) and a
    // suffix of the phone's own; a name of fewer pieces is its own serial.
    static QString serialOf(const QString& instance)
    {
        const QStringList pieces = instance.split(u'-', Qt::SkipEmptyParts);
        return pieces.size() > 2 ? pieces.mid(1, pieces.size() - 2).join(u'-') : instance;
    }

    friend bool operator==(const WirelessPhone&, const WirelessPhone&) = default;
};
