#pragma once

#include <QString>

class QAbstractButton;

// A button that opens a page of the desktop's settings: pressing it opens the page
// of the address; where this desktop has no such page, the button is disabled and
// its tooltip says which setting is missing.
namespace SettingsLink {

// The reason the button is disabled, empty when it works: the page writes it beside
// the button too, for whoever never hovers.
QString bind(QAbstractButton* button, const QString& url);

// The tooltip of a button whose setting this desktop lacks.
QString unavailableText(const QString& url);

} // namespace SettingsLink
