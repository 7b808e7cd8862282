/*
 * Plays camera devices from the folders of a store. rescan() reads the store on a pool thread into
 * a snapshot; apply() then compares it on the main thread with the known devices and reports
 * departures, changes and arrivals, while watch() arms the file watcher that starts the next
 * rescan. m_scanning and m_dirty keep one reading in flight and fold changes seen meanwhile into
 * one more. Each Device shows a leading part of its items that grows with the catalogue
 * percentage, stepped by the store's timer once a session opens. Thumbnails, downloads and
 * deletions work on copied values on the pool and answer from there.
 */
#include "EmulatedCameraStore.h"

#include "BoundedRead.h"
#include "CameraFiles.h"
#include "CameraThumbnails.h"
#include "Deliver.h"
#include "FileInfo.h"
#include "FolderList.h"
#include "Pools.h"
#include "Roots.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString stateFile = QStringLiteral("state.json");
// A state larger than this is not a state this store wrote; it reads as empty.
constexpr qint64 maxStateBytes = 1024 * 1024;

// A missing key, a null and a value of another type all come back as absent.
std::optional<QString> optionalText(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// A date of the state: a valid ISO 8601 text, null for none, anything else ignored.
void readDate(const QJsonObject& o, const QString& key, std::optional<QDateTime>* date)
{
    const QJsonValue v = o.value(key);
    // A missing key reads as undefined, not null, so it leaves the date the caller put there; only
    // an explicit null clears it.
    if (v.isNull()) {
        date->reset();
    } else if (v.isString()) {
        // An offset in the text is honoured and then normalised: "2024-05-01T12:00:00+02:00" is
        // stored as 10:00 UTC.
        const QDateTime parsed = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (parsed.isValid())
            *date = parsed.toUTC();
    }
}

QJsonObject readState(const QString& path)
{
    QFile file(path);
    // The limit is checked here and passed to the read as well, because the file can grow between
    // the two.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxStateBytes)
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(BoundedRead::upTo(file, maxStateBytes));
    // Text that does not parse gives an empty object too, so every field of the state keeps its
    // default: an unlocked camera without a name, whose catalogue is complete at once.
    return doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace

// ---- One emulated device ----

class EmulatedCameraStore::Device final : public CameraDevice {
public:
    Device(EmulatedCameraStore* store, QString folder, DeviceState state)
        : m_store(store)
        , m_folder(std::move(folder))
        , m_state(std::move(state))
    {
    }

    std::optional<QString> name() const override { return m_state.name; }
    std::optional<QString> productKind() const override { return m_state.kind; }
    bool isCamera() const override { return m_state.camera; }
    std::optional<QString> udid() const override { return FolderList::fileName(m_folder); }
    bool hasOpenSession() const override { return m_session; }
    bool isAccessRestricted() const override { return m_state.restricted; }
    int catalogPercent() const override { return m_percent; }

    std::optional<QList<CameraItem>> mediaFiles() const override
    {
        // No session gives an absent list, a locked device an empty one; callers can tell the two
        // apart.
        if (!m_session)
            return std::nullopt;
        if (m_state.restricted)
            return QList<CameraItem>();
        // The items are sorted by file name, so a growing m_visible adds to the end of what was
        // shown before.
        return m_state.items.mid(0, m_visible);
    }

    void requestOpenSession() override
    {
        // The answer comes later, as a device's would.
        std::weak_ptr<CameraDevice> weak = self();
        // The request holds the device weakly: a device removed before the main thread gets here
        // is not opened, and a store that has gone drops the call.
        deliver(m_store, [weak] {
            if (auto d = std::static_pointer_cast<Device>(weak.lock()))
                d->openSession();
        });
    }

    void requestThumbnail(const CameraItem& item, int maxPixels, ThumbnailDone done) override
    {
        // Path and failure flag are copied here on the main thread, since update() may replace
        // m_state while the task runs.
        const QString path = m_folder + u'/' + item.key;
        const bool fail = m_state.failThumbnails;
        Pools::tasks().start([path, maxPixels, fail, done = std::move(done)] {
            const QImage image = fail ? QImage() : CameraThumbnails::decodeFile(path, maxPixels);
            const QByteArray data = image.isNull() ? QByteArray() : CameraThumbnails::encode(image);
            if (data.isEmpty())
                done(std::nullopt, QStringLiteral("no thumbnail"));
            else
                done(data, std::nullopt);
        });
    }

    void requestDownload(const CameraItem& item, const QString& folder, DownloadDone done) override
    {
        const QString source = m_folder + u'/' + item.key;
        const bool fail = m_state.failAllDownloads || m_state.failDownloads.contains(item.key);
        // An item without a name becomes an empty one, which downloadName() refuses; the task then
        // answers with EINVAL.
        const std::optional<QString> name = CameraFiles::downloadName(item.name.value_or(QString()));
        Pools::tasks().start([source, folder, fail, name, done = std::move(done)] {
            // Tested before anything is saved, so an emulated failure leaves no file in the target
            // folder.
            if (fail)
                return done(std::nullopt, CameraFiles::describe(EIO));
            if (!name)
                return done(std::nullopt, CameraFiles::describe(EINVAL));
            // The name reported back is the one saveNew() chose, such as "IMG_0001 2.JPG" when
            // "IMG_0001.JPG" was taken.
            const CameraFiles::Saved saved =
                CameraFiles::saveNew(folder, *name, [&source](int fd) { return CameraFiles::copyInto(source, fd); });
            if (saved.error)
                done(std::nullopt, CameraFiles::describe(saved.error));
            else
                done(saved.name, std::nullopt);
        });
    }

    void requestDelete(const QList<CameraItem>& items, DeleteDone done) override
    {
        QStringList paths;
        for (const CameraItem& item : items) {
            // The key becomes part of a path given to unlink, so one that FolderList does not
            // accept as a name is left out.
            if (FolderList::isSafeName(item.key))
                paths.append(m_folder + u'/' + item.key);
        }
        const std::optional<QString> failure = m_state.failDelete;
        QPointer<EmulatedCameraStore> store = m_store;
        Pools::tasks().start([paths, failure, store, done = std::move(done)] {
            if (!failure) {
                for (const QString& path : paths)
                    ::unlink(QFile::encodeName(path).constData());
            }
            // The answer is given on the pool thread; the device's own list changes only when a
            // rescan reaches update().
            done(failure);
            // The device reports what is gone at once, without waiting for the watcher.
            deliver(store, [store] { store->rescan(); });
        });
    }

    // Whether a new reading of the folder still describes this device.
    bool sameDevice(const DeviceState& state) const
    {
        // Restriction, items, catalogue and failures are left out on purpose: they may change
        // while the device, and its open session, stay the same.
        return state.name == m_state.name && state.kind == m_state.kind && state.camera == m_state.camera;
    }

    // A new reading of the folder (main thread): reports what changed.
    void update(DeviceState state)
    {
        const bool wasRestricted = m_state.restricted;
        // The old keys must be collected before m_state is replaced, because mediaFiles() depends
        // on the state and m_visible. A device that becomes locked thus goes from its visible keys
        // to none, and reports the restriction first and the removed items after it.
        QSet<QString> before, after;
        for (const CameraItem& item : mediaFiles().value_or(QList<CameraItem>()))
            before.insert(item.key);
        m_state = std::move(state);
        // The percentage stays and is applied to the new item count: at 50 percent, growing from 4
        // items to 6 raises the visible ones from 2 to 3.
        m_visible = m_percent >= 100 ? int(m_state.items.size()) : visibleAt(m_percent);
        for (const CameraItem& item : mediaFiles().value_or(QList<CameraItem>()))
            after.insert(item.key);

        CameraDelegate* d = delegate();
        if (!d)
            return;
        const CameraDevicePtr me = self();
        if (m_state.restricted != wasRestricted) {
            if (m_state.restricted)
                d->accessRestrictionEnabled(me);
            else
                d->accessRestrictionRemoved(me);
        }
        if (!m_session)
            return;
        // Items are compared by key alone, so a file rewritten under the same name causes no
        // event.
        if (!(after - before).isEmpty())
            d->itemsAdded(me);
        if (!(before - after).isEmpty())
            d->itemsRemoved(me);
    }

    // The next catalogue step (main thread).
    void step()
    {
        ++m_step;
        // The state may have been read again with a shorter catalogue since the timer was set.
        if (m_step >= m_state.catalog.size())
            return;
        setPercent(m_state.catalog[m_step]);
    }

    int stepMs() const { return m_state.catalogStepMs; }
    // Stepping ends with the list or at 100. A list such as [37, 80] therefore stops at 80, and
    // catalogReady is not sent.
    bool moreSteps() const { return m_step + 1 < m_state.catalog.size() && m_percent < 100; }

private:
    int visibleAt(int percent) const
    {
        // Rounds up, so any percentage above zero shows at least one item if there is one: 3 items
        // at 37 percent give (111 + 99) / 100 = 2. At 0 percent the result is 0, at 100 it is n.
        const qint64 n = m_state.items.size();
        return int(std::clamp<qint64>((n * percent + 99) / 100, 0, n));
    }

    void openSession()
    {
        CameraDelegate* d = delegate();
        const CameraDevicePtr me = self();
        // An emulated failure answers with its text and leaves m_session as it was.
        if (m_state.failSession) {
            if (d)
                d->sessionOpened(me, m_state.failSession);
            return;
        }
        // All session fields are set before the delegate is called, so that it finds the first
        // part of the catalogue if it asks for the files from within sessionOpened.
        m_session = true;
        m_step = 0;
        m_percent = m_state.catalog.value(0, 100);
        m_visible = visibleAt(m_percent);
        if (d)
            d->sessionOpened(me, std::nullopt);
        // A catalogue that starts at 100 is ready right after the session opens; a lower start
        // leaves the remaining steps to the store's timer.
        if (m_percent >= 100) {
            if (d)
                d->catalogReady(me);
        } else if (m_store) {
            m_store->advanceCatalog(std::static_pointer_cast<Device>(me));
        }
    }

    void setPercent(int percent)
    {
        m_percent = std::clamp(percent, 0, 100);
        const int visible = m_percent >= 100 ? int(m_state.items.size()) : visibleAt(m_percent);
        const bool grew = visible > m_visible;
        // The visible part never shrinks here, so a catalogue that steps back, such as [50, 30],
        // hides nothing already announced.
        m_visible = std::max(m_visible, visible);
        CameraDelegate* d = delegate();
        if (!d)
            return;
        const CameraDevicePtr me = self();
        if (grew)
            d->itemsAdded(me);
        // Sent after itemsAdded, so the last items are known when the catalogue is called ready.
        if (m_percent >= 100)
            d->catalogReady(me);
    }

    // Devices are shared pointers and can outlive the store, hence the guarded pointer.
    QPointer<EmulatedCameraStore> m_store;
    QString m_folder;
    DeviceState m_state;
    bool m_session = false;
    int m_step = 0;
    int m_percent = 0;
    // How many items, counted from the front of m_state.items, mediaFiles() shows.
    int m_visible = 0;
};

// ---- The store ----

EmulatedCameraStore::EmulatedCameraStore(const QString& folder, QObject* parent)
    : CameraBackend(parent)
    , m_folder(folder)
    , m_watcher(new QFileSystemWatcher(this))
{
    // No path is watched yet; the first apply() adds them through watch().
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &EmulatedCameraStore::rescan);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &EmulatedCameraStore::rescan);
}

EmulatedCameraStore::~EmulatedCameraStore() = default;

QString EmulatedCameraStore::defaultFolder()
{
    return Roots::system(QStringLiteral("/var/db/ImageCapture/Devices"));
}

void EmulatedCameraStore::start()
{
    if (m_running)
        return;
    m_running = true;
    // Devices known from before are reported again; the browser's user keeps each once.
    for (const auto& device : std::as_const(m_devices)) {
        if (delegate())
            delegate()->deviceAdded(device);
    }
    rescan();
}

void EmulatedCameraStore::stop()
{
    // Readings go on and m_devices stays current, but arrivals and departures are no longer
    // reported; start() announces the devices known by then.
    m_running = false;
}

void EmulatedCameraStore::rescan()
{
    // Any number of changes during a reading lead to just one more. Both flags belong to the main
    // thread.
    if (m_scanning) {
        m_dirty = true;
        return;
    }
    m_scanning = true;
    QPointer<EmulatedCameraStore> self = this;
    const QString folder = m_folder;
    Pools::tasks().start([self, folder] {
        Snapshot snapshot;
        for (const QString& name : FolderList::names(folder, false)) {
            const QString path = folder + u'/' + name;
            if (FileInfo::read(path).isDir)
                snapshot.insert(name, read(path));
        }
        deliver(self, [self, snapshot] {
            // deliver() has tested the same pointer just before this runs, so self is not null.
            // The flag must be cleared first, or the repeated rescan() below would only mark the
            // store dirty again.
            self->m_scanning = false;
            self->apply(snapshot);
            if (std::exchange(self->m_dirty, false))
                self->rescan();
        });
    });
}

void EmulatedCameraStore::apply(const Snapshot& snapshot)
{
    // May set m_dirty when it adds paths, which makes the caller read the store once more after
    // this.
    watch(snapshot);
    // Devices that went, then changes, then arrivals, each in the store's order.
    for (auto it = m_devices.begin(); it != m_devices.end();) {
        if (snapshot.contains(it.key())) {
            ++it;
            continue;
        }
        // The copy keeps the device alive for the delegate call after it has left the map.
        const CameraDevicePtr gone = it.value();
        it = m_devices.erase(it);
        if (m_running && delegate())
            delegate()->deviceRemoved(gone);
    }
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it) {
        if (const auto existing = m_devices.value(it.key())) {
            if (existing->sameDevice(it.value())) {
                existing->update(it.value());
                continue;
            }
            // Another name or kind is another device, as if one were unplugged and the
            // next plugged in: a folder made first and described after is then found.
            m_devices.remove(it.key());
            if (m_running && delegate())
                delegate()->deviceRemoved(existing);
        }
        auto device = std::make_shared<Device>(this, m_folder + u'/' + it.key(), it.value());
        // Inserted before it is announced, so the map already holds the device when the delegate
        // hears of it.
        m_devices.insert(it.key(), device);
        if (m_running && delegate())
            delegate()->deviceAdded(device);
    }
}

void EmulatedCameraStore::watch(const Snapshot& snapshot)
{
    QStringList paths;
    // The store may not exist yet: then its nearest existing folder tells when it comes.
    QString dir = m_folder;
    // With only "/var/db" present, that folder is watched; the creation of the next level starts a
    // rescan, which then watches one level further down.
    while (!dir.isEmpty() && !QFileInfo(dir).isDir())
        dir = FolderList::parent(dir);
    if (!dir.isEmpty())
        paths.append(dir);
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it) {
        const QString device = m_folder + u'/' + it.key();
        paths.append(device);
        // Watching the folder tells of entries that come and go; an edit inside the state file
        // needs a watch on the file itself.
        if (QFileInfo::exists(device + u'/' + stateFile))
            paths.append(device + u'/' + stateFile);
    }
    // The watcher drops a path once it is deleted or replaced, so its present lists are asked each
    // time and a rewritten state file is added again.
    const QStringList watched = m_watcher->directories() + m_watcher->files();
    QStringList added;
    for (const QString& p : paths) {
        if (!watched.contains(p))
            added.append(p);
    }
    if (!added.isEmpty()) {
        m_watcher->addPaths(added);
        // What changed there between the reading and now was seen by nobody: read again.
        m_dirty = true;
    }
}

void EmulatedCameraStore::advanceCatalog(const std::shared_ptr<Device>& device)
{
    if (!device->moreSteps())
        return;
    std::weak_ptr<Device> weak = device;
    // The store as context cancels the timer with it, and a removed device ends the chain. Delay
    // and steps are taken from the current state, so an edited state file affects the steps still
    // to come.
    QTimer::singleShot(device->stepMs(), this, [this, weak] {
        if (auto d = weak.lock()) {
            d->step();
            advanceCatalog(d);
        }
    });
}

EmulatedCameraStore::DeviceState EmulatedCameraStore::read(const QString& deviceFolder)
{
    DeviceState state;
    const QJsonObject o = readState(deviceFolder + u'/' + stateFile);
    state.name = optionalText(o, QStringLiteral("name"));
    state.kind = optionalText(o, QStringLiteral("kind"));
    if (o.value(QStringLiteral("camera")).isBool())
        state.camera = o.value(QStringLiteral("camera")).toBool();
    state.restricted = o.value(QStringLiteral("restricted")).toBool(false);
    if (o.value(QStringLiteral("catalog")).isArray()) {
        QList<int> steps;
        // Entries that are not numbers are skipped and the rest clamped: [37, "x", 150] becomes
        // [37, 100]. If nothing remains, the default single step of 100 stays.
        for (const QJsonValue& v : o.value(QStringLiteral("catalog")).toArray()) {
            if (v.isDouble())
                steps.append(std::clamp(v.toInt(), 0, 100));
        }
        if (!steps.isEmpty())
            state.catalog = steps;
    }
    state.catalogStepMs = std::clamp(o.value(QStringLiteral("catalogStepMs")).toInt(0), 0, 60000);

    const QJsonObject fail = o.value(QStringLiteral("fail")).toObject();
    state.failSession = optionalText(fail, QStringLiteral("session"));
    state.failThumbnails = fail.value(QStringLiteral("thumbnails")).toBool(false);
    const QJsonValue downloads = fail.value(QStringLiteral("downloads"));
    // One key takes two shapes: true fails every download, and reads as an empty array below; an
    // array reads as false here and lists the names that fail.
    state.failAllDownloads = downloads.toBool(false);
    for (const QJsonValue& v : downloads.toArray()) {
        if (v.isString())
            state.failDownloads.append(v.toString());
    }
    state.failDelete = optionalText(fail, QStringLiteral("delete"));

    const QJsonObject described = o.value(QStringLiteral("items")).toObject();
    QStringList names = FolderList::names(deviceFolder, false);
    // Device shows its items from the front of this list, so the order must be the same in every
    // reading.
    std::sort(names.begin(), names.end());
    for (const QString& name : std::as_const(names)) {
        if (state.items.size() >= maxCameraItems)
            break;
        if (name == stateFile)
            continue;
        // Only plain files are media; a link could lead anywhere.
        const FileInfo info = FileInfo::read(deviceFolder + u'/' + name);
        if (!info.ok || !info.isFile)
            continue;
        CameraItem item;
        item.key = name;
        item.name = name;
        item.uti = CameraFiles::typeForName(name);
        item.size = info.size;
        item.creationDate = info.modified;
        item.fileCreationDate = info.modified;
        const QJsonObject extra = described.value(name).toObject();
        // Tested for presence, so that "uti": null removes the type guessed from the extension
        // while a missing key keeps it.
        if (extra.contains(QStringLiteral("uti")))
            item.uti = optionalText(extra, QStringLiteral("uti"));
        readDate(extra, QStringLiteral("created"), &item.creationDate);
        readDate(extra, QStringLiteral("fileCreated"), &item.fileCreationDate);
        state.items.append(item);
    }
    return state;
}
