#pragma once

#include "Permissions.h"

#include <QWidget>

class QLabel;
class QPushButton;
class Sheet;

// The way to Accessibility and Input Monitoring on this desktop: both are the rights
// of the input devices, which a udev rule gives the user at the seat. The panel
// says what the rule grants and, plainly, that any program of this user can then
// read mouse input and make input events; it installs the rule, or takes it out,
// in one administrator step, and tells what came of it. Main thread.
class InputAccessPanel : public QWidget {
    Q_OBJECT
public:
    InputAccessPanel(Permissions& perms, Permissions::Kind kind, QWidget* parent = nullptr);
    // Shows the panel as a sheet over the host window.
    static Sheet* present(Permissions& perms, Permissions::Kind kind, QWidget* host);

    // The line that tells what the last step did (empty before any).
    QString status() const;

    // Never narrower than the panel's minimum, so that a sheet sized by it shows the
    // whole of it: the wrapped paragraphs alone ask for less.
    QSize sizeHint() const override;

    // The administrator scripts that put the rule in place, or take it out, and have
    // udev apply the change. Nothing in them comes from the user: the rule is this
    // program's own text, carried inside the script and checked by its digest in
    // root's own folder before that copy is installed.
    static QString installScript();
    static QString removeScript();

private:
    void run(bool install);
    void showButtons();

    Permissions& m_perms;
    Permissions::Kind m_kind;
    QPushButton* m_install;
    QPushButton* m_remove;
    QLabel* m_status;
    bool m_busy = false;
};
