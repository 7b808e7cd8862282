/*
 * Reads and switches the light or dark style through DesktopPreferences, and announces each
 * accepted switch through one shared Notifier.
 */
#include "SystemAppearance.h"

#include "DesktopPreferences.h"
#include "PreferenceDomain.h"

namespace SystemAppearance {

namespace {

QString global()
{
    return QString::fromLatin1(PreferenceDomain::globalDomain);
}

} // namespace

Notifier& Notifier::shared()
{
    // Never deleted, so it stays valid for callers that run during program exit.
    static Notifier* instance = new Notifier;
    return *instance;
}

bool dark()
{
    const auto style = DesktopPreferences::value(global(), QString::fromLatin1(styleKey));
    // A missing value, another type or any other text counts as light.
    return style && style->typeId() == QMetaType::QString && style->toString() == QLatin1String("Dark");
}

bool setDark(bool dark)
{
    const bool done = DesktopPreferences::setValue(global(), QString::fromLatin1(styleKey),
                                                   dark ? QVariant(QStringLiteral("Dark")) : QVariant());
    if (done)
        emit Notifier::shared().changed();
    return done;
}

} // namespace SystemAppearance
