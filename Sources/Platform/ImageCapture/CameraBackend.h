#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The image-capture service: a browser that reports the cameras attached to this
// machine, and on each camera a session that lists its media files, gives their
// thumbnails, downloads and deletes them. Browser and device events reach their
// delegate on the main thread; the completions of thumbnail, download and delete
// requests arrive on any thread.

// One media file on a camera, as the device describes it.
struct CameraItem {
    QString key;                               // the device's own name for it; stable while listed
    std::optional<QString> name;               // the file name
    std::optional<QString> uti;                // the type identifier ("public.jpeg", "com.apple.quicktime-movie")
    std::optional<QDateTime> creationDate;     // the item's date
    std::optional<QDateTime> fileCreationDate; // the file's date
    qint64 size = 0;                           // bytes

    friend bool operator==(const CameraItem&, const CameraItem&) = default;
};

// Media files of one device beyond this many are left out.
constexpr int maxCameraItems = 200000;

class CameraDevice;
using CameraDevicePtr = std::shared_ptr<CameraDevice>;

// What the browser and the devices tell their delegate, always on the main thread.
class CameraDelegate {
public:
    virtual ~CameraDelegate() = default;
    virtual void deviceAdded(const CameraDevicePtr& device) = 0;
    virtual void deviceRemoved(const CameraDevicePtr& device) = 0;
    // The session requested with requestOpenSession() opened, or failed with `error`.
    virtual void sessionOpened(const CameraDevicePtr& device, const std::optional<QString>& error) = 0;
    // The device has listed its whole content catalogue.
    virtual void catalogReady(const CameraDevicePtr& device) = 0;
    virtual void itemsAdded(const CameraDevicePtr& device) = 0;
    virtual void itemsRemoved(const CameraDevicePtr& device) = 0;
    virtual void accessRestrictionRemoved(const CameraDevicePtr& device) = 0;
    virtual void accessRestrictionEnabled(const CameraDevicePtr& device) = 0;
};

// One attached camera. Its state is read on the main thread; it changes only
// between two main-thread events, so a handler sees it consistent.
class CameraDevice : public std::enable_shared_from_this<CameraDevice> {
public:
    virtual ~CameraDevice() = default;

    virtual std::optional<QString> name() const = 0;
    // What kind of product it is ("iPhone", "iPad", "Digital Camera").
    virtual std::optional<QString> productKind() const = 0;
    virtual bool isCamera() const = 0;
    // The device identifier its information tool takes, when it has one.
    virtual std::optional<QString> udid() const = 0;
    virtual bool hasOpenSession() const = 0;
    // Locked, or not trusting this computer: its media cannot be read.
    virtual bool isAccessRestricted() const = 0;
    // How much of the content catalogue has been read, 0…100.
    virtual int catalogPercent() const = 0;
    // The media files listed so far, in the device's order; absent before a session.
    virtual std::optional<QList<CameraItem>> mediaFiles() const = 0;

    // Device events go to this delegate (main thread); none before it is set.
    void setDelegate(CameraDelegate* delegate) { m_delegate = delegate; }
    CameraDelegate* delegate() const { return m_delegate; }

    virtual void requestOpenSession() = 0;

    // Image data (an encoded picture; it may be larger than asked, callers fit it),
    // or an error. Called once, on any thread.
    using ThumbnailDone =
        std::function<void(const std::optional<QByteArray>& data, const std::optional<QString>& error)>;
    virtual void requestThumbnail(const CameraItem& item, int maxPixels, ThumbnailDone done) = 0;

    // Saves the file into `folder` under the last component of its name, never
    // replacing a file there (a taken name gets " 2", " 3" … before its extension).
    // Called once, on any thread, with the name it was saved under or an error.
    using DownloadDone =
        std::function<void(const std::optional<QString>& savedName, const std::optional<QString>& error)>;
    virtual void requestDownload(const CameraItem& item, const QString& folder, DownloadDone done) = 0;

    // Deletes the files on the device. Called once, on any thread; files that could
    // not be deleted simply stay listed.
    using DeleteDone = std::function<void(const std::optional<QString>& error)>;
    virtual void requestDelete(const QList<CameraItem>& items, DeleteDone done) = 0;

protected:
    CameraDevicePtr self() { return shared_from_this(); }

private:
    CameraDelegate* m_delegate = nullptr;
};

// A device browser. Devices are reported to the delegate once each, while the
// browser runs; a device seen again after a stop and start is the same object.
class CameraBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void setDelegate(CameraDelegate* delegate) { m_delegate = delegate; }
    CameraDelegate* delegate() const { return m_delegate; }

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;

private:
    CameraDelegate* m_delegate = nullptr;
};
