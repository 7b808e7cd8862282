#pragma once

#include <QAction>

class Updater;

// The application menu's "检查更新…": starts the updater's user-initiated check and
// is enabled only while the updater says a check can start.
class CheckForUpdatesCommand : public QAction {
    Q_OBJECT
public:
    explicit CheckForUpdatesCommand(Updater& updater, QObject* parent = nullptr);
};
