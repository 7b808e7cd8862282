// The manager's state, the browsers and the device events.
#include "IPhoneManager.h"

#include "EmulatedCameraStore.h"
#include "FileActions.h"
#include "GPhotoCameraBackend.h"
#include "Localization.h"
#include "MainThread.h"
#include "Published.h"

#include <QTimer>

// Both backends feed one device list. They are owned by the returned value and move with it into
// the manager.
IPhoneManager::Services IPhoneManager::Services::system()
{
    Services s;
    s.backends.push_back(std::make_unique<GPhotoCameraBackend>());
    // Empty unless someone puts a device folder there; see EmulatedCameraStore.
    s.backends.push_back(std::make_unique<EmulatedCameraStore>());
    s.openFolder = [](const QString& folder) { FileActions::open(folder); };
    return s;
}

IPhoneManager& IPhoneManager::shared()
{
    // Made on the first call and held by a bare pointer that is not deleted here, so the shared
    // manager's destructor does not run when the program ends.
    static IPhoneManager* instance = new IPhoneManager;
    return *instance;
}

IPhoneManager::IPhoneManager(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    for (const auto& backend : m_services.backends)
        backend->setDelegate(this);
}

IPhoneManager::~IPhoneManager()
{
    // Devices are shared pointers and may outlive the manager. Without this, one still held
    // elsewhere would report to a destroyed delegate.
    for (const CameraDevicePtr& device : std::as_const(m_cameras))
        device->setDelegate(nullptr);
    for (const auto& backend : m_services.backends) {
        backend->stop();
        backend->setDelegate(nullptr);
    }
}

// ---- Setters ----

void IPhoneManager::setCurrent(const CameraDevicePtr& device)
{
    if (m_current == device)
        return;
    m_current = device;
    emit currentChanged();
}

void IPhoneManager::setPhotos(const QList<IPhonePhoto>& value)
{
    publish(this, m_photos, value, &IPhoneManager::photosChanged);
}
void IPhoneManager::setRestricted(bool value)
{
    publish(this, m_restricted, value, &IPhoneManager::restrictedChanged);
}
void IPhoneManager::setLoading(bool value)
{
    publish(this, m_loading, value, &IPhoneManager::loadingChanged);
}
void IPhoneManager::setBusy(const std::optional<QString>& value)
{
    publish(this, m_busy, value, &IPhoneManager::busyChanged);
}
void IPhoneManager::setMessage(const std::optional<Message>& value)
{
    publish(this, m_message, value, &IPhoneManager::messageChanged);
}
void IPhoneManager::setInfo(const QMap<QString, QString>& value)
{
    publish(this, m_info, value, &IPhoneManager::infoChanged);
}

// ---- Browser and selection ----

void IPhoneManager::start()
{
    // The backups are listed on each call, even while the browsers run. A second start() therefore
    // refreshes the backups and leaves the browsers alone.
    loadBackups();
    if (m_running)
        return;
    // Raised before the loop, so a start() reached from inside a backend's own start does not
    // start the browsers twice.
    m_running = true;
    for (const auto& backend : m_services.backends) {
        backend->setDelegate(this);
        backend->start();
    }
}

void IPhoneManager::stop()
{
    if (!m_running)
        return;
    m_running = false;
    for (const auto& backend : m_services.backends)
        backend->stop();
}

bool IPhoneManager::isApple(const CameraDevice& device)
{
    // Either part may be missing. A device without a kind still passes when its name contains
    // "iPhone", while "iphone" in lower case does not match.
    const QString joined = device.productKind().value_or(QString()) + device.name().value_or(QString());
    for (const char* word : {"iPhone", "iPad", "iPod"}) {
        if (joined.contains(QLatin1String(word), Qt::CaseSensitive))
            return true;
    }
    return false;
}

void IPhoneManager::select(const CameraDevicePtr& device)
{
    if (!device)
        return;
    // Taken before setCurrent(), after which the two would be equal. Selecting the same device
    // again empties its photos and thumbnails but keeps its figures.
    const bool switched = m_current != device;
    setCurrent(device);
    m_requested.clear();
    setPhotos({});
    if (!m_thumbs.isEmpty()) {
        m_thumbs.clear();
        emit thumbsChanged();
    }
    setRestricted(device->isAccessRestricted());
    setLoading(true);
    // Another device's figures must not stand under this one's name.
    if (switched)
        setInfo({});
    refreshImported();
    // The delegate must be in place before the session is requested, because the answer arrives
    // through sessionOpened(). A device whose session is already open is read at once instead.
    device->setDelegate(this);
    if (device->hasOpenSession())
        reload(device);
    else
        device->requestOpenSession();
    if (ideviceinfo())
        loadInfo();
}

// ---- Events ----

void IPhoneManager::deviceAdded(const CameraDevicePtr& device)
{
    // A device announced twice is listed once. The first one accepted becomes current, and later
    // ones just join the list until the user picks them.
    if (!device->isCamera() || !isApple(*device) || m_cameras.contains(device))
        return;
    m_cameras.append(device);
    emit camerasChanged();
    if (!m_current)
        select(device);
}

void IPhoneManager::deviceRemoved(const CameraDevicePtr& device)
{
    if (m_cameras.removeAll(device) > 0)
        emit camerasChanged();
    if (!m_current || m_current != device)
        return;
    // Detached before the state is cleared, so late events of the unplugged device no longer reach
    // the manager. If other cameras are listed, the first of them takes over below.
    device->setDelegate(nullptr);
    setCurrent(nullptr);
    setPhotos({});
    setInfo({});
    refreshImported();
    if (!m_cameras.isEmpty())
        select(m_cameras.first());
}

void IPhoneManager::sessionOpened(const CameraDevicePtr& device, const std::optional<QString>& error)
{
    if (error)
        setMessage(Message{false, L("打不开 iPhone：{0}", *error)});
    if (device->isCamera())
        reload(device);
}

void IPhoneManager::catalogReady(const CameraDevicePtr& device)
{
    if (device != m_current)
        return;
    // select() raised the loading flag, and the finished catalogue lowers it. Another device's
    // catalogue was turned away above and leaves the flag alone.
    setLoading(false);
    reload(device);
}

void IPhoneManager::itemsAdded(const CameraDevicePtr& device)
{
    scheduleReload(device);
}

void IPhoneManager::itemsRemoved(const CameraDevicePtr& device)
{
    scheduleReload(device);
}

void IPhoneManager::accessRestrictionRemoved(const CameraDevicePtr& device)
{
    // Other devices can be ignored here because select() asks a device for its restriction when it
    // becomes current.
    if (device != m_current || !device->isCamera())
        return;
    setRestricted(false);
    reload(device);
}

void IPhoneManager::accessRestrictionEnabled(const CameraDevicePtr& device)
{
    // Only the device on screen decides whether the page asks to unlock it.
    if (device == m_current)
        setRestricted(true);
}

void IPhoneManager::scheduleReload(const CameraDevicePtr& device)
{
    if (device != m_current || m_reloadPending)
        return;
    m_reloadPending = true;
    QTimer::singleShot(0, this, [this] {
        // Lowered before the reload, so an item event that arrives during it can queue another
        // one.
        m_reloadPending = false;
        // The current device is read when the timer fires, not when the event came. After a switch
        // within the same turn, the new device is the one reloaded.
        reload(m_current);
    });
}
