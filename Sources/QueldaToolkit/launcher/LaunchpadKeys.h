#pragma once

#include <QString>

// The launcher's settings in the application's preferences, read by the launcher
// and written by its settings page.
namespace LaunchpadKeys {

inline const QString hotKey = QStringLiteral("launchpadHotKey");
inline const QString sort = QStringLiteral("launchpadSort");
inline const QString iconSize = QStringLiteral("launchpadIconSize");
inline const QString categories = QStringLiteral("launchpadCategories");
inline const QString order = QStringLiteral("launchpadOrder");
inline const QString hidden = QStringLiteral("launchpadHidden");

} // namespace LaunchpadKeys
