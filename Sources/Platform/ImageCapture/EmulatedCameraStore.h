#pragma once

#include "CameraBackend.h"

#include <QHash>
#include <QMap>
#include <QStringList>

#include <memory>

class QFileSystemWatcher;

// Cameras played by folders, for machines without one and for the tests: every
// folder of the store is one attached device, its media files are the device's,
// and its "state.json" says what the device is and how it behaves:
//
//   {
//     "name": "iPhone 15",       the device's name (absent: it gives none)
//     "kind": "iPhone",          its product kind
//     "camera": true,            false for a device that is not a camera
//     "restricted": false,       locked or not trusting this computer
//     "catalog": [37, 100],      catalogue percentages passed after the session opens
//     "catalogStepMs": 0,        time between two of them
//     "items": {"IMG_0001.JPG": {"uti": "public.jpeg",
//                                "created": "2024-05-01T10:00:00Z",
//                                "fileCreated": null}},   null: no such date
//     "fail": {"session": "text", "thumbnails": true,
//              "downloads": ["IMG_0002.JPG"] or true, "delete": "text"}
//   }
//
// Items the state does not mention take their type from the extension and both
// dates from the file's modification time. Changes to the store (a folder added or
// removed, files added or removed, the state edited) are followed through a file
// watcher and reported as the device events they stand for. The store is empty
// (or missing) by default. Each device's identifier is its folder name; answers of
// the information tool for it live in its folder ("ideviceinfo/<domain>.txt", with
// the exit status in "ideviceinfo/<domain>.status"), and the script
// "emulated-ideviceinfo" beside this file, installed as the tool, gives them.
class EmulatedCameraStore final : public CameraBackend {
    Q_OBJECT
public:
    explicit EmulatedCameraStore(const QString& folder = defaultFolder(), QObject* parent = nullptr);
    ~EmulatedCameraStore() override;

    // "/var/db/ImageCapture/Devices" inside the system root.
    static QString defaultFolder();
    QString folder() const { return m_folder; }

    void start() override;
    void stop() override;
    bool running() const override { return m_running; }

    // The state and media of one device folder, as read from disk.
    struct DeviceState {
        std::optional<QString> name;
        std::optional<QString> kind;
        bool camera = true;
        bool restricted = false;
        QList<int> catalog{100};
        int catalogStepMs = 0;
        QList<CameraItem> items; // by file name
        std::optional<QString> failSession;
        bool failThumbnails = false;
        bool failAllDownloads = false;
        QStringList failDownloads;
        std::optional<QString> failDelete;
    };
    // Reads one device folder; blocking.
    static DeviceState read(const QString& deviceFolder);

    // Reads the store again now (tests, after changing it without waiting for the watcher).
    void rescan();

private:
    class Device;
    using Snapshot = QMap<QString, DeviceState>;

    void apply(const Snapshot& snapshot);
    void watch(const Snapshot& snapshot);
    void advanceCatalog(const std::shared_ptr<Device>& device);

    QString m_folder;
    bool m_running = false;
    bool m_scanning = false;
    bool m_dirty = false;
    QFileSystemWatcher* m_watcher;
    QMap<QString, std::shared_ptr<Device>> m_devices;
};
