#include "DesktopPreferences.h"

#include "DesktopSettings.h"
#include "PreferenceDomain.h"

namespace DesktopPreferences {

namespace {

using Why = DesktopSettings::Availability::Why;

std::optional<QVariant> emulated(const QString& domain, const QString& key)
{
    return PreferenceDomain::named(domain).object(key);
}

} // namespace

bool onDesktop(const QString& domain, const QString& key)
{
    const DesktopSettings::Availability a = DesktopSettings::availability(domain, key);
    return a.bridged() || a.why == Why::alwaysOn;
}

std::optional<QVariant> value(const QString& domain, const QString& key)
{
    if (!onDesktop(domain, key))
        return emulated(domain, key);
    const std::optional<QVariant> desktop = DesktopSettings::read(domain, key);
    const std::optional<QVariant> stored = emulated(domain, key);
    if (stored && desktop && DesktopSettings::image(domain, key, *stored).isValid()
        && DesktopSettings::image(domain, key, *stored) == DesktopSettings::image(domain, key, *desktop))
        return stored;
    return desktop;
}

bool setValue(const QString& domain, const QString& key, const QVariant& value)
{
    PreferenceDomain& d = PreferenceDomain::named(domain);
    if (!onDesktop(domain, key)) {
        value.isValid() ? d.set(key, value) : d.remove(key);
        return true;
    }
    if (!DesktopSettings::write(domain, key, value))
        return false;
    // A value the desktop shows only in part is kept whole here as well.
    if (DesktopSettings::image(domain, key, value).isValid() || !value.isValid())
        value.isValid() ? d.set(key, value) : d.remove(key);
    return true;
}

} // namespace DesktopPreferences
