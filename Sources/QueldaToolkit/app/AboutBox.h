#pragma once

#include <QDialog>

// The application menu's About box: the application's icon, name and version, wide
// enough for its title, modal to the window it belongs to.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};
