#pragma once

#include "CameraBackend.h"

#include <QMap>

#include <memory>

class QThreadPool;
class UsbWatch;

// The cameras of this machine: Apple devices (USB vendor 0x05AC) that offer a
// still-image (PTP) interface, found in the kernel's USB device list and followed
// through its device events. A device's identifier comes from usbmuxd (the
// device list of "idevice_id"), its trust in this computer from
// "idevicepair validate" (checked again every two seconds while it is refused),
// and its name from the device's lockdown service once it trusts us. Sessions,
// listings, thumbnails, downloads and deletion go through libgphoto2, one request
// at a time per device, on a thread of the device's own.
class GPhotoCameraBackend final : public CameraBackend {
    Q_OBJECT
public:
    explicit GPhotoCameraBackend(QObject* parent = nullptr);
    ~GPhotoCameraBackend() override;

    void start() override;
    void stop() override;
    bool running() const override { return m_running; }

    // What a scan found of one attached Apple camera.
    struct Found {
        QString key;                    // sysfs name and device number: new for every plug-in
        QString port;                   // libgphoto2's port ("usb:001,005")
        std::optional<QString> product; // the USB product name ("iPhone")
        std::optional<QString> udid;
        std::optional<QString> deviceName;
        bool trusted = true;
    };
    // Lists the attached Apple cameras and asks the device tools about them. Blocking.
    static QList<Found> scan();

    // The usbmuxd identifier of a device with this USB serial number, from the
    // identifiers usbmuxd lists (newer devices put a "-" after the eighth character).
    static std::optional<QString> matchUdid(const QString& serial, const QStringList& udids);

private:
    class Device;

    void rescan();
    void apply(const QList<Found>& found);
    void pollTrust();

    bool m_running = false;
    bool m_scanning = false;
    bool m_dirty = false;
    std::unique_ptr<UsbWatch> m_watch;
    QMap<QString, std::shared_ptr<Device>> m_devices;
    QObject* m_trustTimer = nullptr;
};
