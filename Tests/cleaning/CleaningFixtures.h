#pragma once

#include "CleanItem.h"
#include "Fixture.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <ostream>

// Small builders shared by the cleaning engine tests.
namespace CleaningFixtures {

// Fills the fixture's home with caches, logs, developer and tool caches, device
// backups (binary, XML and missing Info.plist, plus entries that must be skipped),
// Mail downloads and installer images, some hidden and some nested.
void buildJunkHome(const Fixture& fx);

// A Dock tile of a file path (type 0) or of a URL string (type 15), with a label
// unless it is empty, and an unknown key that a rewrite must keep.
QVariantMap pathTile(const QString& path, const QString& label = {});
QVariantMap urlTile(const QString& url, const QString& label = {});

// Writes ~/Library/Preferences/com.apple.dock.plist with the given sections plus
// unknown top-level keys.
void writeDock(const Fixture& fx, const QVariantMap& sections);
QString dockFile(const Fixture& fx);

// A candidate with the fields the model cares about.
CleanItem candidate(const QString& url, qint64 size = 1, const QString& group = {}, bool preselected = true);

} // namespace CleaningFixtures
