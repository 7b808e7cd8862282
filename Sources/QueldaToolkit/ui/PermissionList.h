#pragma once

#include "Permissions.h"

#include <QWidget>

class QVBoxLayout;
class QLabel;

// The five permissions as rows: symbol, title with its recommendation tag, purpose,
// and either the state or a button that asks for the permission. Refreshes the
// model when shown and whenever the application becomes active again.
class PermissionList : public QWidget {
    Q_OBJECT
public:
    PermissionList(Permissions& perms, bool relaunchHint, QWidget* parent = nullptr);

    // What the right-hand part of a row shows now: "已开启", "去开启" or "用到时询问".
    QString stateText(Permissions::Kind kind) const;
    // The note shown after a request opened a settings pane (empty when none).
    QString paneNote() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildStates();

    Permissions& m_perms;
    QList<QWidget*> m_stateHolders;
    QLabel* m_note;
};
