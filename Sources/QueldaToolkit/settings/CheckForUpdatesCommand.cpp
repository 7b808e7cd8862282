#include "CheckForUpdatesCommand.h"

#include "Localization.h"
#include "Updater.h"

CheckForUpdatesCommand::CheckForUpdatesCommand(Updater& updater, QObject* parent)
    : QAction(L("检查更新…"), parent)
{
    setEnabled(updater.canCheck());
    connect(&updater, &Updater::canCheckChanged, this, &QAction::setEnabled);
    connect(this, &QAction::triggered, &updater, &Updater::checkForUpdates);
}
