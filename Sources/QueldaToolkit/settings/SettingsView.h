#pragma once

#include "LoginItem.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The page behind the sidebar's "设置": permissions, how the application stays
// present, the smart alerts and the camera and microphone watch, the interface
// language, and the about section. Most controls only write the application's
// preferences; their readers act on them.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(QWidget* parent = nullptr);

    // How the page learns whether this desktop shows tray icons (QSystemTrayIcon's
    // answer); tests set their own, an empty one restores it.
    static void setTrayCheck(std::function<bool()> check);

    LoginItem::Status loginItem() const { return m_loginItem; }
    QString language() const { return m_language; }
    QString launchLanguage() const { return m_launchLanguage; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A form section: a header above a rounded box and an optional footer below.
    QVBoxLayout* addSection(const QString& header, const QString& footer = {});
    // A toggle over a Boolean preference with its default.
    QCheckBox* addToggle(QVBoxLayout* section, const QString& title, const QString& key, bool byDefault);
    void syncToggles();

    void setLoginItem(bool enabled);
    void showLoginState();
    void chooseLanguage(int index);

    QVBoxLayout* m_sections = nullptr;
    QList<QPair<QCheckBox*, QPair<QString, bool>>> m_toggles;

    LoginItem::Status m_loginItem = LoginItem::Status::NotRegistered;
    QCheckBox* m_loginToggle = nullptr;
    QLabel* m_approvalNote = nullptr;
    QLabel* m_loginError = nullptr;

    QString m_language;
    QString m_launchLanguage;
    QComboBox* m_languagePicker = nullptr;
    QWidget* m_relaunchRow = nullptr;
};
