#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <vector>

// Sections that subsystems add to the settings page, between "显示方式" and the
// interface language, in the order they were added. A section is a titled group of
// switches over Boolean user defaults. Main thread only.
namespace SettingsSections {

struct Toggle {
    QString title;
    QString key;                    // the user default the switch writes
    bool byDefault = false;         // shown while the key is absent
    std::function<void()> turnedOn; // runs when the user switches it on; may be empty
    std::function<void()> turnedOff; // runs when the user switches it off; may be empty
};

struct Section {
    QString header;
    QString footer; // may be empty
    QList<Toggle> toggles;
};

// The section is built each time the page is, so its texts follow the interface
// language.
void add(std::function<Section()> section);
std::vector<Section> all();
// Forgets every section (tests).
void clear();

} // namespace SettingsSections
