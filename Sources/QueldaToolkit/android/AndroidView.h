#pragma once

#include "AndroidFile.h"
#include "DesktopWallpapers.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class AdbMissingCard;
class AndroidGuideCard;
class AndroidManager;
class AndroidNotReadyCard;
class AndroidOverviewCard;
class AndroidStatusLine;
class QComboBox;
class QTabBar;
class WirelessCard;

// The Android page. It keeps no phone data: it shows one of four presentations
// chosen from the manager's state (tool missing, no phone, phone not ready, phone
// ready), the wireless card whenever the tool is known, and the two confirmations
// of destructive phone operations. Showing the page starts the manager's
// discovery; hiding it stops it. Its view state starts afresh with every page.
class AndroidView : public QWidget {
    Q_OBJECT
public:
    // `wallpapers` are the pictures of this computer the theme tab offers the phone.
    explicit AndroidView(AndroidManager& manager, DesktopWallpapers wallpapers = DesktopWallpapers::none(),
                         QWidget* parent = nullptr);
    ~AndroidView() override;

    enum class Presentation { toolMissing, noPhone, notReady, ready };
    Presentation presentation() const { return m_presentation; }

    // The selected tab: 0 files, 1 applications, anything else theme and wallpaper.
    int tab() const { return m_tab; }
    void setTab(int tab);

    // The names of the selected phone files. Emptied whenever the folder or the
    // phone changes: a name kept across folders would select (and delete) a file
    // of the same name the user never picked.
    const QSet<QString>& selection() const { return m_selection; }
    void setSelection(const QSet<QString>& names);

    // View state shared with the tabs and the wireless card.
    QString appFilter;
    QString pairAddress;
    QString pairCode;
    QString connectAddress;
    QHash<QString, QString> codes; // pairing code typed per wireless phone

    // The entries of the current folder that are selected, in the folder's order.
    QList<AndroidFile> selectedFiles() const;
    // Opens the delete confirmation for the selected files. A confirmation holds the
    // phone it was opened for; a change of phone closes it unanswered.
    void confirmDelete();
    bool confirmingDelete() const { return m_confirmDelete; }
    // Opens the uninstall confirmation for the package.
    void confirmUninstall(const QString& package);
    std::optional<QString> uninstalling() const { return m_confirmUninstall; }

    // Asks for APK files and hands them to the installer.
    void pickAPK();

signals:
    void selectionChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void fillPicker();
    QWidget* makeTab(int index);
    static void setShown(QWidget* part, bool on);

    AndroidManager& m_manager;
    DesktopWallpapers m_wallpapers;
    QSet<QString> m_selection;
    Presentation m_presentation = Presentation::toolMissing;
    int m_tab = 0;
    bool m_confirmDelete = false;
    std::optional<QString> m_confirmUninstall;
    QPointer<QMessageBox> m_deleteBox;
    QPointer<QMessageBox> m_uninstallBox;

    AdbMissingCard* m_missing;
    AndroidGuideCard* m_guide;
    QWidget* m_pickerRow;
    QComboBox* m_picker;
    AndroidNotReadyCard* m_notReady;
    QWidget* m_ready;
    AndroidOverviewCard* m_overview;
    AndroidStatusLine* m_status;
    QTabBar* m_tabs;
    QList<QWidget*> m_tabPages; // files, applications, theme and wallpaper; null until first shown
    WirelessCard* m_wireless;
};
