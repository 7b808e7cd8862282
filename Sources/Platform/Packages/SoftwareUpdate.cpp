#include "SoftwareUpdate.h"

#include "AptConfig.h"
#include "Packages.h"

namespace SoftwareUpdate {

namespace {

// A period of days, "0" meaning never; unset is never too.
bool periodSet(const AptConfig::Options& options, const char* name)
{
    const QString value = options.value(QString::fromLatin1(name).toLower()).trimmed();
    return !value.isEmpty() && value != u"0";
}

} // namespace

QVariantMap preferences()
{
    const AptConfig::Options options = AptConfig::read();
    const bool unattended = Packages::installedVersion(QStringLiteral("unattended-upgrades")).has_value()
        && periodSet(options, "APT::Periodic::Unattended-Upgrade");
    return {{QStringLiteral("AutomaticCheckEnabled"), periodSet(options, "APT::Periodic::Update-Package-Lists")},
            {QStringLiteral("CriticalUpdateInstall"), unattended}};
}

} // namespace SoftwareUpdate
