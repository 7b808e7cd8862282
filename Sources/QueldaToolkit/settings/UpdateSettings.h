#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;
class Updater;

// The update controls of the settings page: the automatic-checks switch and the
// check button when an update feed is configured, otherwise the single row telling
// that this build has no update address.
class UpdateSettings : public QWidget {
    Q_OBJECT
public:
    explicit UpdateSettings(Updater& updater, QWidget* parent = nullptr);

private:
    void sync();

    Updater& m_updater;
    QCheckBox* m_automatic = nullptr;
    QPushButton* m_check = nullptr;
};
