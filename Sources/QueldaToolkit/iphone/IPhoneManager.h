#pragma once

#include "CameraBackend.h"
#include "IPhoneBackup.h"
#include "IPhonePhoto.h"
#include "ImportIndex.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The one model of the iPhone page: the Apple cameras attached to this computer,
// the one the page works on, its photos and thumbnails, its details from the
// information tool, and the device backups this computer keeps. It lives on the
// main thread and is the delegate of its camera browsers and of the device it
// selects; tools, file work and decodes run elsewhere and hand back their results.
//
// Operations report through `busy`, the progress of the photo operation in flight,
// and `message`, the outcome of the last operation of the page.
class IPhoneManager : public QObject, private CameraDelegate {
    Q_OBJECT
public:
    struct Message {
        bool ok = false;
        QString text;
        friend bool operator==(const Message&, const Message&) = default;
    };

    struct Services {
        // The camera browsers; their devices are listed together.
        std::vector<std::unique_ptr<CameraBackend>> backends;
        // Shows a folder in the file manager (after an import).
        std::function<void(const QString& folder)> openFolder;
        // How long one run of the information tool may take.
        int infoLimitMs = 10000;
        static Services system();
    };

    static IPhoneManager& shared();

    explicit IPhoneManager(Services services = Services::system(), QObject* parent = nullptr);
    ~IPhoneManager() override;

    // ---- Published state ----

    const QList<CameraDevicePtr>& cameras() const { return m_cameras; }
    const CameraDevicePtr& current() const { return m_current; }
    const QList<IPhonePhoto>& photos() const { return m_photos; }
    const QHash<QString, QImage>& thumbs() const { return m_thumbs; }
    bool restricted() const { return m_restricted; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& busy() const { return m_busy; }
    const std::optional<Message>& message() const { return m_message; }
    const QList<IPhoneBackup>& backups() const { return m_backups; }
    bool backupsReadable() const { return m_backupsReadable; }
    const QMap<QString, QString>& info() const { return m_info; }
    // What the current import folder holds, read again after each import and
    // device change; the grid's filter reads it instead of the disk.
    const ImportIndex& imported() const { return m_imported; }

    bool running() const { return m_running; }

    // The page writes the message too (AirDrop not available).
    void setMessage(const std::optional<Message>& value);

    // ---- Browser and selection ----

    // Lists the backups, and starts the browsers unless they run.
    void start();
    // Stops the browsers; everything else stays.
    void stop();
    // Makes a listed device the current one.
    void select(const CameraDevicePtr& device);
    // An iPhone, iPad or iPod by its kind and name.
    static bool isApple(const CameraDevice& device);

    // ---- Device information ----

    // The information tool: the two package-manager copies, then the distribution's.
    static std::optional<QString> ideviceinfo();
    // "key: value" lines; nothing is trimmed.
    static QMap<QString, QString> parseKV(const QString& text);

    // ---- Photos ----

    void thumbnail(const IPhonePhoto& photo);
    // <Pictures>/iPhone 照片/<device name>, Pictures being the user's own folder
    QString importDir() const;
    // The folder name a device name becomes.
    static QString folderName(const std::optional<QString>& deviceName);
    void importPhotos(const QList<IPhonePhoto>& list);
    void deletePhotos(const QList<IPhonePhoto>& list);
    // Reads the import folder again (in the background).
    void refreshImported();

    // ---- Backups ----

    static QString backupDir();
    void loadBackups();
    void trash(const IPhoneBackup& backup);
    // The listing behind loadBackups; blocking.
    static QList<IPhoneBackup> listBackups(const QString& folder, bool* readable);

signals:
    void camerasChanged();
    void currentChanged();
    void photosChanged();
    // One thumbnail arrived.
    void thumbArrived(const QString& id);
    void thumbsChanged();
    void restrictedChanged();
    void loadingChanged();
    void busyChanged();
    void messageChanged();
    void backupsChanged();
    void backupsReadableChanged();
    void infoChanged();
    void importedChanged();

private:
    // Browser and device events.
    void deviceAdded(const CameraDevicePtr& device) override;
    void deviceRemoved(const CameraDevicePtr& device) override;
    void sessionOpened(const CameraDevicePtr& device, const std::optional<QString>& error) override;
    void catalogReady(const CameraDevicePtr& device) override;
    void itemsAdded(const CameraDevicePtr& device) override;
    void itemsRemoved(const CameraDevicePtr& device) override;
    void accessRestrictionRemoved(const CameraDevicePtr& device) override;
    void accessRestrictionEnabled(const CameraDevicePtr& device) override;

    void setCurrent(const CameraDevicePtr& device);
    void setPhotos(const QList<IPhonePhoto>& value);
    void setRestricted(bool value);
    void setLoading(bool value);
    void setBusy(const std::optional<QString>& value);
    void setInfo(const QMap<QString, QString>& value);

    void reload(const CameraDevicePtr& device);
    // Item events arrive by the hundred while a catalogue is read: one reload per
    // turn of the event loop serves them all.
    void scheduleReload(const CameraDevicePtr& device);
    void loadInfo();
    // Goes on with an import once the folder was read: `pending` are the photos not there yet.
    void startImport(const QList<IPhonePhoto>& pending);
    void importNext(int index);
    void finishImport();

    Services m_services;

    QList<CameraDevicePtr> m_cameras;
    CameraDevicePtr m_current;
    QList<IPhonePhoto> m_photos;
    QHash<QString, QImage> m_thumbs;
    bool m_restricted = false;
    bool m_loading = false;
    std::optional<QString> m_busy;
    std::optional<Message> m_message;
    QList<IPhoneBackup> m_backups;
    bool m_backupsReadable = true;
    QMap<QString, QString> m_info;
    bool m_running = false;
    QSet<QString> m_requested;
    ImportIndex m_imported;
    quint64 m_importedGeneration = 0;
    bool m_reloadPending = false;

    // The import in flight.
    struct Import {
        QList<IPhonePhoto> pending;
        QString folder;
        CameraDevicePtr device;
        int imported = 0;
        int failed = 0;
    };
    std::optional<Import> m_import;
};
