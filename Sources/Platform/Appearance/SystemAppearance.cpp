#include "SystemAppearance.h"

#include "PreferenceDomain.h"

namespace SystemAppearance {

namespace {

PreferenceDomain& global()
{
    return PreferenceDomain::named(QString::fromLatin1(PreferenceDomain::globalDomain));
}

} // namespace

bool dark()
{
    return global().string(QString::fromLatin1(styleKey)) == QLatin1String("Dark");
}

void setDark(bool dark)
{
    if (dark)
        global().set(QString::fromLatin1(styleKey), QStringLiteral("Dark"));
    else
        global().remove(QString::fromLatin1(styleKey));
}

} // namespace SystemAppearance
