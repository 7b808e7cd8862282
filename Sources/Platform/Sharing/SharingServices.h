#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// A service that sends files somewhere by itself (its own window picks where):
// the platform's sharing services, looked up by name.
class SharingService {
public:
    virtual ~SharingService() = default;
    // Whether the service can send these files now.
    virtual bool canPerform(const QStringList& paths) const = 0;
    // Hands the files over; the service shows its own window from here on.
    virtual void perform(const QStringList& paths) = 0;
};

// The registry of sharing services. This system registers none of its own: there is
// no AirDrop on Linux, and no desktop service speaks its protocol, so a look-up for
// it finds nothing. Tests install a double under the name they look up.
namespace SharingServices {

// The name the AirDrop service is looked up by.
inline const QString airDrop = QStringLiteral("com.apple.share.AirDrop.send");

// The service of that name, or nullptr. Main thread.
SharingService* named(const QString& name);

// Registers (or, with nullptr, removes) the service of a name.
void install(const QString& name, std::shared_ptr<SharingService> service);

} // namespace SharingServices
