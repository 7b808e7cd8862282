#pragma once

#include <QList>
#include <QString>

#include <functional>

// One on/off switch for a system setting: how to read the machine's current state
// and how to apply a new one. Reading runs a tool and writing runs two, so both
// block their thread; they may run on any thread.
struct QuickToggle {
    QString id;    // the stable identity of the switch
    QString title; // localised when the list is built
    QString icon;  // a symbol name
    std::function<bool()> read;
    std::function<void(bool)> write;
    // Why the switch does nothing on the running desktop, for its tooltip; empty
    // where the desktop has the setting. May run a tool, like read.
    std::function<QString()> unavailable;
};

// The six quick toggles: dark mode, desktop icons, hidden files, file-name
// extensions, Dock auto-hide and the window shadow in screenshots. Five change a
// preference domain with `defaults` and restart the program that reads it; dark mode
// goes through the appearance scripting. Both reach the running desktop's own
// settings where it has them (DesktopSettings). A write is never read back.
namespace QuickToggles {

// Built on first use; the titles are looked up then.
const QList<QuickToggle>& all();

// True exactly when `defaults read DOMAIN KEY` prints "1" (white space aside).
bool defaultsBool(const QString& domain, const QString& key);

// The script that switches the system's dark mode on or off.
QString darkModeScript(bool on);

} // namespace QuickToggles
