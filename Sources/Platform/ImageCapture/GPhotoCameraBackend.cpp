/*
 * Presents USB devices with a still-image interface as cameras through libgphoto2. rescan() runs
 * scan() on a device thread, and apply() turns its result on the main thread into devices added,
 * updated or removed; USB changes start further scans, and so does a timer while a device refuses
 * trust. Each Device sends its libgphoto2 work through a serial queue to a Session, so calls for
 * one device follow one another. What the work changes in the Device comes back through deliver(),
 * while callbacks for thumbnails, downloads and deletions run on the queue's thread. A session
 * that opens starts the walk of the device's folders.
 */
#include "GPhotoCameraBackend.h"

#include "CameraFiles.h"
#include "Deliver.h"
#include "Pools.h"
#include "Process.h"
#include "Roots.h"
#include "SerialQueue.h"
#include "UsbRegistry.h"
#include "UsbWatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>

#include <gphoto2/gphoto2.h>

#include <limits>

namespace {

constexpr int appleVendor = 0x05ac;
constexpr int stillImageClass = 6;
// Every device tool gets this long before it is killed: a wedged usbmuxd must not
// hold the device list.
constexpr int toolLimitMs = 10000;
// How often the devices are scanned again while one of them refuses trust.
constexpr int trustPollMs = 2000;
// A device's folder tree deeper or larger than this is not walked further.
constexpr int maxDepth = 8;

// The threads that wait on devices: USB transfers and device tools, not computing,
// so apart from the worker budget and without a limit.
QThreadPool& devicePool()
{
    static QThreadPool& pool = Pools::make(std::numeric_limits<int>::max());
    return pool;
}

// What a device tool may print before it is stopped: a list of identifiers or a
// device name is a few lines, and a tool that never stops must not fill memory.
constexpr qsizetype maxToolBytes = 1 << 20;

Process::Result tool(const QString& path, const QStringList& args)
{
    Process::Options options;
    options.timeLimitMs = toolLimitMs;
    QByteArray out;
    bool over = false;
    options.onOut = [&out, &over](QByteArrayView piece) {
        // A piece that would pass the limit is dropped whole and sets the flag that keepWaiting
        // reads to end the wait.
        if (out.size() + piece.size() > maxToolBytes)
            over = true;
        else
            out.append(piece.data(), piece.size());
    };
    options.keepWaiting = [&over] { return !over; };
    Process::Result result = Process::run(Roots::system(path), args, options);
    // Output that ran over is discarded entirely, so that a cut-off list cannot pass for a
    // complete one.
    result.out = over ? QByteArray() : std::move(out);
    return result;
}

QString gpError(int code)
{
    return QString::fromUtf8(gp_result_as_string(code));
}

// The libgphoto2 side of one device. Used only on its queue's thread.
class Session {
public:
    // The port is in the form scan() builds, such as "usb:001,004", and must equal the one
    // libgphoto2 reports for open() to succeed.
    explicit Session(QString port)
        : m_port(std::move(port))
    {
    }
    ~Session() { close(); }
    // The class owns two raw libgphoto2 handles; a copy would release them twice.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // A failed open() goes through close(), so on the queue's thread a camera handle means a
    // working session.
    bool isOpen() const { return m_camera != nullptr; }

    std::optional<QString> open()
    {
        // Opening an open session succeeds without touching the device.
        if (m_camera)
            return std::nullopt;
        m_context = gp_context_new();
        int rc = gp_camera_new(&m_camera);
        if (rc < GP_OK) {
            close();
            return gpError(rc);
        }
        GPPortInfoList* ports = nullptr;
        CameraAbilitiesList* abilities = nullptr;
        CameraList* detected = nullptr;
        gp_port_info_list_new(&ports);
        gp_abilities_list_new(&abilities);
        gp_list_new(&detected);
        const QByteArray port = m_port.toLatin1();
        // From here rc carries the first error: each later step runs only while it is still good,
        // and nothing returns before the three lists are freed.
        rc = gp_port_info_list_load(ports);
        if (rc >= GP_OK)
            rc = gp_abilities_list_load(abilities, m_context);
        if (rc >= GP_OK)
            rc = gp_abilities_list_detect(abilities, ports, detected, m_context);
        // The model libgphoto2 detected on this very port.
        const char* model = nullptr;
        // The model text belongs to the detected list, which must therefore live until the
        // abilities have been looked up.
        for (int i = 0; rc >= GP_OK && i < gp_list_count(detected); ++i) {
            const char* value = nullptr;
            if (gp_list_get_value(detected, i, &value) >= GP_OK && value && port == value)
                gp_list_get_name(detected, i, &model);
        }
        // Detection may have found cameras on other ports only; that is an error here, so this
        // session never takes another device.
        if (rc >= GP_OK && !model)
            rc = GP_ERROR_MODEL_NOT_FOUND;
        if (rc >= GP_OK) {
            CameraAbilities a;
            const int index = gp_abilities_list_lookup_model(abilities, model);
            // A negative index is itself the error code and is passed on as such.
            rc = index < GP_OK ? index : gp_abilities_list_get_abilities(abilities, index, &a);
            if (rc >= GP_OK)
                rc = gp_camera_set_abilities(m_camera, a);
        }
        if (rc >= GP_OK) {
            const int index = gp_port_info_list_lookup_path(ports, port.constData());
            GPPortInfo info;
            rc = index < GP_OK ? index : gp_port_info_list_get_info(ports, index, &info);
            if (rc >= GP_OK)
                rc = gp_camera_set_port_info(m_camera, info);
        }
        // Reached on success and failure alike, since no step above returns early.
        gp_list_free(detected);
        gp_abilities_list_free(abilities);
        gp_port_info_list_free(ports);
        // Connects to the device, which needs the model and the port set before.
        if (rc >= GP_OK)
            rc = gp_camera_init(m_camera, m_context);
        if (rc < GP_OK) {
            // Takes the handles back to null, so that isOpen() is false and a later open() starts
            // afresh.
            close();
            return gpError(rc);
        }
        return std::nullopt;
    }

    void close()
    {
        // The camera goes first because its exit still needs the context. The null checks let this
        // run on a session that is closed, half opened or closed before.
        if (m_camera) {
            gp_camera_exit(m_camera, m_context);
            gp_camera_unref(m_camera);
            m_camera = nullptr;
        }
        if (m_context) {
            gp_context_unref(m_context);
            m_context = nullptr;
        }
    }

    // The files of one folder and the folders below it.
    QList<CameraItem> list(const QString& folder, QStringList* subfolders)
    {
        // Reads a single level: paths of subfolders are appended for catalogue() to visit later. A
        // listing that fails adds nothing and reports no error. The session must be open.
        QList<CameraItem> items;
        const QByteArray path = QFile::encodeName(folder);
        CameraList* names = nullptr;
        gp_list_new(&names);
        if (gp_camera_folder_list_folders(m_camera, path.constData(), names, m_context) >= GP_OK) {
            for (int i = 0; i < gp_list_count(names); ++i) {
                const char* name = nullptr;
                // Only a name that downloadName() returns unchanged is followed. One holding a
                // slash, such as "a/b", would come back as "b", and ".." is refused, so every step
                // of the walk is one plain path component.
                if (gp_list_get_name(names, i, &name) >= GP_OK && name
                    && CameraFiles::downloadName(QString::fromUtf8(name)) == QString::fromUtf8(name))
                    subfolders->append(join(folder, QString::fromUtf8(name)));
            }
        }
        // The same list is used again for the files; without the reset the folder names would
        // still be in it.
        gp_list_reset(names);
        if (gp_camera_folder_list_files(m_camera, path.constData(), names, m_context) >= GP_OK) {
            for (int i = 0; i < gp_list_count(names); ++i) {
                const char* name = nullptr;
                if (gp_list_get_name(names, i, &name) < GP_OK || !name)
                    continue;
                CameraItem item;
                item.name = QString::fromUtf8(name);
                // The key is the full path on the device; split() takes it apart again for the
                // calls that need folder and name.
                item.key = join(folder, *item.name);
                item.uti = CameraFiles::typeForName(*item.name);
                CameraFileInfo info;
                // Details are optional: if the device gives none, the item keeps its name and the
                // type from the extension.
                if (gp_camera_file_get_info(m_camera, path.constData(), name, &info, m_context) >= GP_OK) {
                    // Only fields flagged as filled in are read. The size is capped at the largest
                    // qint64, so that the cast cannot turn it negative.
                    if (info.file.fields & GP_FILE_INFO_SIZE)
                        item.size =
                            qint64(std::min<uint64_t>(info.file.size, uint64_t(std::numeric_limits<qint64>::max())));
                    // A time of zero counts as no date. The one time given here serves as both
                    // dates.
                    if (info.file.fields & GP_FILE_INFO_MTIME && info.file.mtime > 0) {
                        item.creationDate = QDateTime::fromSecsSinceEpoch(qint64(info.file.mtime), Qt::UTC);
                        item.fileCreationDate = item.creationDate;
                    }
                    if (info.file.fields & GP_FILE_INFO_TYPE) {
                        // The type is a fixed array, so its length is bounded by the array in case
                        // no terminator is found.
                        const QString mime =
                            QString::fromLatin1(info.file.type, qstrnlen(info.file.type, sizeof info.file.type));
                        // A MIME type the platform knows wins over the extension; an unknown one
                        // leaves the earlier guess.
                        if (const auto uti = CameraFiles::typeForMime(mime))
                            item.uti = uti;
                    }
                }
                items.append(item);
            }
        }
        gp_list_free(names);
        return items;
    }

    std::optional<QByteArray> preview(const QString& key, QString* error)
    {
        CameraFile* file = nullptr;
        gp_file_new(&file);
        const auto [folder, name] = split(key);
        // The size of the preview is the camera's choice; no size is requested.
        int rc =
            gp_camera_file_get(m_camera, folder.constData(), name.constData(), GP_FILE_TYPE_PREVIEW, file, m_context);
        std::optional<QByteArray> data;
        const char* bytes = nullptr;
        unsigned long size = 0;
        if (rc >= GP_OK)
            rc = gp_file_get_data_and_size(file, &bytes, &size);
        // The bytes belong to the file object and are copied before it is released below; at most
        // 64 MiB are kept. A call that succeeds without data is reported as a general error, and
        // error is written only on failure.
        if (rc >= GP_OK && bytes && size > 0)
            data = QByteArray(bytes, qsizetype(std::min<unsigned long>(size, 64u * 1024 * 1024)));
        else
            *error = gpError(rc < GP_OK ? rc : GP_ERROR);
        gp_file_unref(file);
        return data;
    }

    // Streams the file into the descriptor.
    bool download(const QString& key, int fd)
    {
        // The table holds no state of its own: the descriptor arrives through priv, so one static
        // table serves every session.
        static CameraFileHandler handler = {
            nullptr,
            nullptr,
            [](void* priv, unsigned char* data, uint64_t* len) -> int {
                const int out = *static_cast<int*>(priv);
                uint64_t left = *len;
                // write() may take less than it was given: if 5000 of 8192 bytes go out, the
                // pointer moves on by 5000 and the loop writes the other 3192.
                while (left > 0) {
                    const ssize_t n = ::write(out, data, size_t(left));
                    if (n < 0 && errno == EINTR)
                        continue;
                    // Zero counts as a failure too, as repeating it could loop forever.
                    if (n <= 0)
                        return GP_ERROR_IO_WRITE;
                    data += n;
                    left -= uint64_t(n);
                }
                return GP_OK;
            },
        };
        CameraFile* file = nullptr;
        // The handler gets the address of this local, which stays valid because the transfer ends
        // before the function returns.
        int out = fd;
        if (gp_file_new_from_handler(&file, &handler, &out) < GP_OK)
            return false;
        const auto [folder, name] = split(key);
        const int rc =
            gp_camera_file_get(m_camera, folder.constData(), name.constData(), GP_FILE_TYPE_NORMAL, file, m_context);
        gp_file_unref(file);
        return rc >= GP_OK;
    }

    std::optional<QString> remove(const QString& key)
    {
        const auto [folder, name] = split(key);
        // Returns the error text, or nothing when the file was deleted.
        const int rc = gp_camera_file_delete(m_camera, folder.constData(), name.constData(), m_context);
        return rc < GP_OK ? std::optional<QString>(gpError(rc)) : std::nullopt;
    }

private:
    static QString join(const QString& folder, const QString& name)
    {
        // The root already ends in a slash: "/" and "DCIM" give "/DCIM", while "/DCIM" and
        // "100APPLE" give "/DCIM/100APPLE".
        return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
    }
    static std::pair<QByteArray, QByteArray> split(const QString& key)
    {
        // "/DCIM/100APPLE/IMG_0001.JPG" becomes "/DCIM/100APPLE" and "IMG_0001.JPG". A file in the
        // root has its slash at 0, where left() would give an empty folder, so "/" is used.
        const qsizetype slash = key.lastIndexOf(u'/');
        return {QFile::encodeName(slash <= 0 ? QStringLiteral("/") : key.left(slash)),
                QFile::encodeName(key.mid(slash + 1))};
    }

    QString m_port;
    GPContext* m_context = nullptr;
    Camera* m_camera = nullptr;
};

} // namespace

// ---- One device ----

class GPhotoCameraBackend::Device final : public CameraDevice {
public:
    Device(GPhotoCameraBackend* backend, const Found& found)
        : m_backend(backend)
        , m_found(found)
        , m_session(std::make_shared<Session>(found.port))
        , m_queue(&devicePool())
    {
    }

    ~Device() override
    {
        // The session closes on its own thread, after whatever is still queued.
        m_queue.post([session = std::move(m_session)] { session->close(); });
    }

    // The name read from the device comes first; without one the USB product name stands in.
    std::optional<QString> name() const override { return m_found.deviceName ? m_found.deviceName : m_found.product; }
    std::optional<QString> productKind() const override { return m_found.product; }
    bool isCamera() const override { return true; }
    std::optional<QString> udid() const override { return m_found.udid; }
    bool hasOpenSession() const override { return m_open; }
    bool isAccessRestricted() const override { return !m_found.trusted; }
    int catalogPercent() const override { return m_percent; }
    std::optional<QList<CameraItem>> mediaFiles() const override
    {
        // While the catalogue is being read this is the part received so far.
        return m_open ? std::optional<QList<CameraItem>>(m_items) : std::nullopt;
    }

    const Found& found() const { return m_found; }

    // A newer reading of the device (main thread).
    void update(const Found& found)
    {
        const bool wasTrusted = m_found.trusted;
        // Replaced before the delegate is called, so that isAccessRestricted() already gives the
        // new answer from within the callback.
        m_found = found;
        CameraDelegate* d = delegate();
        if (found.trusted == wasTrusted || !d)
            return;
        if (found.trusted) {
            d->accessRestrictionRemoved(self());
            // A device that refused us showed no media; now it shows them.
            if (m_open)
                catalogue();
        } else {
            d->accessRestrictionEnabled(self());
        }
    }

    void requestOpenSession() override
    {
        // The job holds its own share of the session but only a weak reference to the device,
        // which may be removed while the job waits.
        std::weak_ptr<CameraDevice> weak = self();
        QPointer<GPhotoCameraBackend> backend = m_backend;
        m_queue.post([session = m_session, weak, backend] {
            const std::optional<QString> error = session->open();
            deliver(backend, [weak, error] {
                auto me = std::static_pointer_cast<Device>(weak.lock());
                if (!me)
                    return;
                // The main thread's copy of the outcome; the Session itself is left to the queue's
                // thread.
                me->m_open = !error;
                if (CameraDelegate* d = me->delegate())
                    d->sessionOpened(me, error);
                // Started after sessionOpened, so the delegate hears of the session before any
                // items.
                if (!error)
                    me->catalogue();
            });
        });
    }

    void requestThumbnail(const CameraItem& item, int, ThumbnailDone done) override
    {
        // The requested size is not used: the camera's own preview is passed on, and the callback
        // runs on the queue's thread.
        m_queue.post([session = m_session, key = item.key, done = std::move(done)] {
            QString error = QStringLiteral("no session");
            const auto data = session->isOpen() ? session->preview(key, &error) : std::nullopt;
            done(data, data ? std::nullopt : std::optional<QString>(error));
        });
    }

    void requestDownload(const CameraItem& item, const QString& folder, DownloadDone done) override
    {
        const std::optional<QString> name = CameraFiles::downloadName(item.name.value_or(QString()));
        m_queue.post([session = m_session, key = item.key, name, folder, done = std::move(done)] {
            // An unusable name and a missing session get the same answer, before any file is
            // created.
            if (!name || !session->isOpen())
                return done(std::nullopt, CameraFiles::describe(EINVAL));
            const CameraFiles::Saved saved =
                CameraFiles::saveNew(folder, *name, [&](int fd) { return session->download(key, fd); });
            if (saved.error)
                done(std::nullopt, CameraFiles::describe(saved.error));
            else
                done(saved.name, std::nullopt);
        });
    }

    void requestDelete(const QList<CameraItem>& items, DeleteDone done) override
    {
        QStringList keys;
        for (const CameraItem& item : items)
            keys.append(item.key);
        std::weak_ptr<CameraDevice> weak = self();
        QPointer<GPhotoCameraBackend> backend = m_backend;
        m_queue.post([session = m_session, keys, weak, backend, done = std::move(done)] {
            std::optional<QString> error;
            QSet<QString> deleted;
            // A failure does not stop the rest: if the second of three files fails, the other two
            // are still deleted, and the callback receives the first error text.
            for (const QString& key : keys) {
                const auto failed =
                    session->isOpen() ? session->remove(key) : std::optional<QString>(QStringLiteral("no session"));
                if (failed)
                    error = error ? error : failed;
                else
                    deleted.insert(key);
            }
            done(error);
            deliver(backend, [weak, deleted] {
                auto me = std::static_pointer_cast<Device>(weak.lock());
                if (!me || deleted.isEmpty())
                    return;
                // Only keys whose deletion succeeded leave the list, so after a partial failure
                // the remaining files are still shown.
                me->m_items.removeIf([&](const CameraItem& i) { return deleted.contains(i.key); });
                if (CameraDelegate* d = me->delegate())
                    d->itemsRemoved(me);
            });
        });
    }

private:
    // Reads the whole folder tree again; each folder's files are announced as they come.
    void catalogue()
    {
        m_percent = 1;
        // The walk starts from the root again; keeping the old items would list each file twice.
        m_items.clear();
        std::weak_ptr<CameraDevice> weak = self();
        QPointer<GPhotoCameraBackend> backend = m_backend;
        // Copied here because m_found belongs to the main thread. For an untrusted device the walk
        // is skipped and the catalogue ends at once without items; update() starts it again when
        // trust comes.
        const bool trusted = m_found.trusted;
        m_queue.post([session = m_session, weak, backend, trusted] {
            QStringList pending{QStringLiteral("/")};
            QHash<QString, int> depth{{QStringLiteral("/"), 0}};
            int done = 0, count = 0;
            // The item limit is tested between folders, so the folder that reaches it is still
            // delivered whole.
            while (trusted && session->isOpen() && !pending.isEmpty() && count < maxCameraItems) {
                const QString folder = pending.takeFirst();
                QStringList below;
                const QList<CameraItem> items = session->list(folder, &below);
                for (const QString& b : std::as_const(below)) {
                    // The root has depth 0, so folders down to depth 8 are read, but not those
                    // below them.
                    if (depth.value(folder) < maxDepth) {
                        depth.insert(b, depth.value(folder) + 1);
                        pending.append(b);
                    }
                }
                ++done;
                count += int(items.size());
                // An estimate over the folders known so far, which can fall as more turn up: the
                // root read with one folder waiting gives 99 / 2 = 49, then that folder read with
                // three below it gives 198 / 5 = 39. The value 100 is kept for the end.
                const int percent = std::clamp(done * 99 / int(done + pending.size()), 1, 99);
                // The batch is copied to the main thread, the only place where m_items is changed.
                deliver(backend, [weak, items, percent] {
                    auto me = std::static_pointer_cast<Device>(weak.lock());
                    if (!me)
                        return;
                    me->m_percent = percent;
                    me->m_items.append(items);
                    if (!items.isEmpty() && me->delegate())
                        me->delegate()->itemsAdded(me);
                });
            }
            // Queued behind the batches, so catalogReady follows the last itemsAdded. It is sent
            // however the walk ended.
            deliver(backend, [weak] {
                auto me = std::static_pointer_cast<Device>(weak.lock());
                if (!me)
                    return;
                me->m_percent = 100;
                if (me->delegate())
                    me->delegate()->catalogReady(me);
            });
        });
    }

    QPointer<GPhotoCameraBackend> m_backend;
    Found m_found;
    // Shared with the queued jobs, which may still run after the device has left the list.
    std::shared_ptr<Session> m_session;
    SerialQueue m_queue;
    bool m_open = false;
    int m_percent = 0;
    QList<CameraItem> m_items;
};

// ---- The browser ----

GPhotoCameraBackend::GPhotoCameraBackend(QObject* parent)
    : CameraBackend(parent)
{
}

GPhotoCameraBackend::~GPhotoCameraBackend() = default;

void GPhotoCameraBackend::start()
{
    if (m_running)
        return;
    m_running = true;
    // Opened before the first scan, so that a device plugged in during that scan is noticed.
    // Without a watch the scan below still runs.
    m_watch = UsbWatch::open();
    if (m_watch)
        connect(m_watch.get(), &UsbWatch::changed, this, &GPhotoCameraBackend::rescan);
    for (const auto& device : std::as_const(m_devices)) {
        if (delegate())
            delegate()->deviceAdded(device);
    }
    rescan();
}

void GPhotoCameraBackend::stop()
{
    m_running = false;
    m_watch.reset();
    // The pointer is cleared as well, because apply() makes a new timer only when there is none. A
    // scan still running ends in apply(), which reports nothing and starts no timer while
    // m_running is false.
    delete std::exchange(m_trustTimer, nullptr);
}

void GPhotoCameraBackend::rescan()
{
    // A scan can wait on several slow tools; changes in that time are folded into a single further
    // scan.
    if (m_scanning) {
        m_dirty = true;
        return;
    }
    m_scanning = true;
    QPointer<GPhotoCameraBackend> self = this;
    devicePool().start([self] {
        // Runs off the main thread and returns plain values; the backend itself is used only
        // inside deliver(), which tests that it still exists.
        const QList<Found> found = scan();
        deliver(self, [self, found] {
            self->m_scanning = false;
            self->apply(found);
            if (std::exchange(self->m_dirty, false))
                self->rescan();
        });
    });
}

void GPhotoCameraBackend::apply(const QList<Found>& found)
{
    QSet<QString> present;
    for (const Found& f : found)
        present.insert(f.key);
    for (auto it = m_devices.begin(); it != m_devices.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        // Holds the device through the delegate call once it is out of the map.
        const CameraDevicePtr gone = it.value();
        it = m_devices.erase(it);
        if (m_running && delegate())
            delegate()->deviceRemoved(gone);
    }
    bool refused = false;
    for (const Found& f : found) {
        // Counts known devices as well as new ones, so polling goes on until none refuses.
        refused = refused || !f.trusted;
        if (const auto existing = m_devices.value(f.key)) {
            existing->update(f);
            continue;
        }
        auto device = std::make_shared<Device>(this, f);
        m_devices.insert(f.key, device);
        if (m_running && delegate())
            delegate()->deviceAdded(device);
    }
    // A device that refuses us says nothing when the user taps "Trust": ask again.
    if (refused && m_running && !m_trustTimer) {
        auto* timer = new QTimer(this);
        timer->setInterval(trustPollMs);
        connect(timer, &QTimer::timeout, this, &GPhotoCameraBackend::rescan);
        timer->start();
        m_trustTimer = timer;
    } else if (!refused) {
        // Runs from the event queue and not from within the timer's own signal, so the timer can
        // be deleted directly.
        delete std::exchange(m_trustTimer, nullptr);
    }
}

std::optional<QString> GPhotoCameraBackend::matchUdid(const QString& serial, const QStringList& udids)
{
    // The USB serial may lack the dash of the identifier: "00008030001A2B3C" matches
    // "00008030-001A2B3C". The identifier is returned as listed, because the other tools are
    // called with it.
    const QString wanted = serial.trimmed().toUpper();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const QString& udid : udids) {
        if (QString(udid).remove(u'-').toUpper() == wanted)
            return udid;
    }
    return std::nullopt;
}

QList<GPhotoCameraBackend::Found> GPhotoCameraBackend::scan()
{
    QList<Found> found;
    // Filled at the first matching device, so a scan without one runs no tool and a scan with
    // several lists the identifiers once. A failed listing leaves it empty but set, and is not
    // repeated.
    std::optional<QStringList> udids;
    for (const UsbRegistry::Device& d : UsbRegistry::devices()) {
        // Bus and device number are required because the port is built from them.
        if (d.vendorId != appleVendor || !d.interfaceClasses.contains(stillImageClass) || !d.busNumber
            || !d.deviceNumber)
            continue;
        Found f;
        // Both numbers are padded to three digits: bus 1, device 4 gives "usb:001,004", the text
        // Session::open() compares.
        f.port =
            QStringLiteral("usb:%1,%2").arg(*d.busNumber, 3, 10, QChar(u'0')).arg(*d.deviceNumber, 3, 10, QChar(u'0'));
        // The port is part of the key, so a device that returns under another number is a new
        // device to apply().
        f.key = d.name + u'@' + f.port;
        f.product = d.product;
        if (!udids) {
            // Identifiers are plain hexadecimal with at most one "-"; anything else is not one.
            udids = QStringList();
            const Process::Result r = tool(QStringLiteral("/usr/bin/idevice_id"), {QStringLiteral("-l")});
            for (const QString& line : QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts)) {
                const QString id = line.trimmed();
                if (id.size() <= 64 && !id.isEmpty()
                    && std::all_of(id.begin(), id.end(), [](QChar c) { return c == u'-' || isxdigit(c.toLatin1()); }))
                    udids->append(id);
            }
        }
        f.udid = d.serial ? matchUdid(*d.serial, *udids) : std::nullopt;
        // Without usbmuxd nobody can tell whether the device trusts us; its PTP
        // interface then shows what it shows.
        if (f.udid) {
            const Process::Result pair = tool(QStringLiteral("/usr/bin/idevicepair"),
                                              {QStringLiteral("-u"), *f.udid, QStringLiteral("validate")});
            // Trust needs a tool that started, ended in time and exited with 0; one that cannot be
            // run counts as a refusal and leads to polling.
            f.trusted = pair.started && !pair.timedOut && pair.exitStatus == 0;
            if (f.trusted) {
                const Process::Result name =
                    tool(QStringLiteral("/usr/bin/ideviceinfo"),
                         {QStringLiteral("-u"), *f.udid, QStringLiteral("-k"), QStringLiteral("DeviceName")});
                // The name is device input: it is cut to 1024 bytes and control characters are
                // removed before it is shown.
                QString text = QString::fromUtf8(name.out.left(1024)).trimmed();
                text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
                // On failure the name stays absent and Device::name() uses the product name.
                if (name.exitStatus == 0 && !text.isEmpty())
                    f.deviceName = text;
            }
        }
        found.append(f);
    }
    return found;
}
