#pragma once

#include "DesktopWallpapers.h"
#include "IPhoneBackup.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class Card;
class IPhoneBackupsCard;
class IPhoneDeviceCard;
class IPhoneManager;
class IPhonePhotoGrid;
class IPhoneWallpaperCard;
class StatusLine;
class QComboBox;
class QLabel;

// The iPhone page: the header, then the connect card or the current device (picker,
// device card, photos or the unlock hint), then the wallpaper card and the backups
// card. It owns the two confirmations of the subsystem. Showing the page starts the
// manager (backups listed again, browsers running); hiding it stops the browsers.
// Its view state starts afresh with every page.
class IPhoneView : public QWidget {
    Q_OBJECT
public:
    IPhoneView(IPhoneManager& manager, DesktopWallpapers wallpapers, QWidget* parent = nullptr);
    ~IPhoneView() override;

    IPhoneManager& manager() const { return m_manager; }

    // Photos ticked in the grid, by id.
    const QSet<QString>& selection() const { return m_selection; }
    void setSelection(const QSet<QString>& ids);
    // The grid shows only photos not imported yet.
    bool onlyNew() const { return m_onlyNew; }
    void setOnlyNew(bool on);

    // Asks whether to delete the selected photos from the device.
    void confirmDelete();
    bool confirmingDelete() const { return m_confirmDelete; }
    // Asks whether to move the backup to the Trash.
    void confirmBackup(const IPhoneBackup& backup);
    const std::optional<IPhoneBackup>& backupToConfirm() const { return m_confirmBackup; }

    // Sends the files by AirDrop, or says why it cannot (in the manager's message).
    void airdrop(const QStringList& paths) { airdrop(m_manager, paths); }
    static void airdrop(IPhoneManager& manager, const QStringList& paths);

signals:
    void selectionChanged();
    void onlyNewChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void fillPicker();

    IPhoneManager& m_manager;
    QSet<QString> m_selection;
    bool m_onlyNew = true;
    bool m_confirmDelete = false;
    std::optional<IPhoneBackup> m_confirmBackup;

    Card* m_connect;
    QWidget* m_pickerRow;
    QComboBox* m_picker;
    IPhoneDeviceCard* m_device;
    StatusLine* m_status;
    QWidget* m_unlock;
    Card* m_photos;
    IPhonePhotoGrid* m_grid;
    IPhoneWallpaperCard* m_wallpaper;
    IPhoneBackupsCard* m_backups;
};
