// Phone operations whose work arrives with the phone files, applications and
// screenshot features. The page and loadAll() already call them; until that work
// lands they start nothing, so no progress text is ever left standing.
#include "AndroidManager.h"

void AndroidManager::loadShortcuts() {}
void AndroidManager::list(const QString&) {}
void AndroidManager::loadPackages() {}
void AndroidManager::screenshot() {}
void AndroidManager::importPhotos() {}
void AndroidManager::remove(const QList<AndroidFile>&) {}
void AndroidManager::uninstall(const QString&) {}
