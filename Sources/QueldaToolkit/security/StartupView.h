#pragma once

#include "LaunchItem.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>

class Card;
class QLabel;

class QPushButton;
class QVBoxLayout;
class StartupManager;

// The startup items page: login items, the launch agents and daemons of the three
// launch folders with their state, owner, signer and warnings, and the enabled
// system extensions; with the actions of StartupManager and the confirmation
// before a launch item goes to the Trash.
class StartupView : public QWidget {
    Q_OBJECT
public:
    // The settings page where login items and extensions are managed.
    static constexpr auto settingsURL = "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";

    explicit StartupView(StartupManager& model, QWidget* parent = nullptr);

    // The launch item whose removal waits for confirmation, and its alert.
    const std::optional<LaunchItem>& pendingRemove() const { return m_pendingRemove; }
    QMessageBox* removeAlert() const { return m_alert; }
    void askToRemove(const LaunchItem& item);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildLoginItems();
    void rebuildSections();
    void rebuildExtensions();
    void updateError();
    QWidget* row(const LaunchItem& item);
    QWidget* extensionRow(const SystemExtensionInfo& extension);

    StartupManager& m;
    std::optional<LaunchItem> m_pendingRemove;
    QPointer<QMessageBox> m_alert;
    QLabel* m_error = nullptr;
    Card* m_loginCard = nullptr;
    QVBoxLayout* m_loginRows = nullptr;
    QString m_settingsWhy; // why the settings button does nothing here; empty when it works
    Card* m_sections[3] = {};
    QVBoxLayout* m_sectionRows[3] = {};
    QLabel* m_counts[3] = {};
    QWidget* m_busy[3] = {};
    QVBoxLayout* m_extensionRows = nullptr;
    bool m_shownOnce = false;
};
