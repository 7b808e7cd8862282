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

// The master switch apt.systemd.daily reads before any periodic job: on unless it
// is a number equal to 0 (the script compares it with "-eq 0").
bool periodicJobsOn(const AptConfig::Options& options)
{
    bool number = false;
    const long long value = options.value(QStringLiteral("apt::periodic::enable")).trimmed().toLongLong(&number);
    return !number || value != 0;
}

} // namespace

QVariantMap preferences()
{
    const AptConfig::Options options = AptConfig::read();
    const bool on = periodicJobsOn(options);
    const bool unattended = on && Packages::installedVersion(QStringLiteral("unattended-upgrades")).has_value()
        && periodSet(options, "APT::Periodic::Unattended-Upgrade");
    return {{QStringLiteral("AutomaticCheckEnabled"), on && periodSet(options, "APT::Periodic::Update-Package-Lists")},
            {QStringLiteral("CriticalUpdateInstall"), unattended}};
}

} // namespace SoftwareUpdate
