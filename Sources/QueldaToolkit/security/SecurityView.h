#pragma once

#include <QWidget>

class Card;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SecurityCenter;
class Spinner;

// The privacy and security page: the system checks, the remote-access findings and
// the applications holding each privacy permission, with the clean-up of records
// that uninstalled applications left behind. It keeps nothing of its own but
// whether the clean-up confirmation is open.
class SecurityView : public QWidget {
    Q_OBJECT
public:
    explicit SecurityView(SecurityCenter& center, QWidget* parent = nullptr);

    bool confirmClean() const { return m_confirmClean; }

    // The pane addresses the page opens.
    static constexpr auto sharingSettingsURL = "x-apple.systempreferences:com.apple.Sharing-Settings.extension";

private:
    void redrawLoading();
    void redrawChecks();
    void redrawRemote();
    void redrawGrants();
    void askClean();

    SecurityCenter& m_c;
    bool m_confirmClean = false;
    Spinner* m_progress;
    Card* m_checksCard;
    QLabel* m_passed;
    QVBoxLayout* m_checkRows;
    QVBoxLayout* m_remoteRows;
    QPushButton* m_clean;
    QLabel* m_cleanMessage;
    QLabel* m_error;
    QPushButton* m_grantAccess;
    QVBoxLayout* m_groups;
    QLabel* m_missingNote;
};
