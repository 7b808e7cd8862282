// The current device's photos: listing, thumbnails, import and deletion.
#include "CameraThumbnails.h"
#include "IPhoneManager.h"
#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"
#include "Roots.h"

#include <QDir>
#include <QThreadPool>

#include <algorithm>

namespace {

constexpr int thumbnailPixels = 240;

} // namespace

void IPhoneManager::reload(const CameraDevicePtr& device)
{
    // Reports from a device that is not the selected one are dropped, so its photos cannot replace
    // the current list. After this check m_current and device are the same non-null object.
    if (!m_current || device != m_current)
        return;
    setRestricted(device->isAccessRestricted());
    QList<IPhonePhoto> list;
    for (const CameraItem& item : device->mediaFiles().value_or(QList<CameraItem>()))
        list.append(IPhonePhoto::from(item));
    // Newest first; the dates are read once, not at every comparison.
    QList<std::pair<QDateTime, int>> order;
    order.reserve(list.size());
    for (int i = 0; i < list.size(); ++i)
        order.append({list[i].date(), i});
    // Only the dates are compared, and the sort is stable: photos with equal dates keep the order
    // in which the device listed them. The second member of each pair is the position in the
    // unsorted list, used below to pick the photos.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<IPhonePhoto> sorted;
    sorted.reserve(list.size());
    for (const auto& [date, index] : order)
        sorted.append(list[index]);
    setPhotos(sorted);
    // Both 0 and 100 percent leave no remainder and count as not loading. At 40 percent with no
    // photo listed the page is loading; at 40 percent with one photo already there it is not, so
    // the first tiles end the loading state.
    setLoading(device->catalogPercent() % 100 != 0 && sorted.isEmpty());
}

// Runs in three stages: the device delivers the bytes, a pool task decodes them, and the main
// thread stores the image and announces it. The manager's members are touched only in the first
// call and in the last stage.
void IPhoneManager::thumbnail(const IPhonePhoto& photo)
{
    if (m_thumbs.contains(photo.id) || m_requested.contains(photo.id) || !m_current)
        return;
    // Recorded before the request goes out, so a tile drawn again while its thumbnail is on the
    // way does not ask twice.
    m_requested.insert(photo.id);
    QPointer<IPhoneManager> self = this;
    // A weak reference, so a pending thumbnail does not keep an unplugged device alive. If the
    // device is gone, lock() gives null, which differs from any current device and the image is
    // dropped.
    const std::weak_ptr<CameraDevice> device = m_current;
    m_current->requestThumbnail(
        photo.file, thumbnailPixels,
        [self, device, id = photo.id](const std::optional<QByteArray>& data, const std::optional<QString>& error) {
            if (!data || error)
                return;
            // Decoding is work for the processor: the device's thread goes on with its next request.
            Pools::tasks().start([self, device, id, data = *data] {
                const QImage image = CameraThumbnails::decode(data, thumbnailPixels);
                if (image.isNull())
                    return;
                MainThread::post(self, [device, id, image](IPhoneManager* m) {
                    // A thumbnail of a device that is no longer selected belongs to nothing on screen.
                    if (!m->m_current || m->m_current != device.lock())
                        return;
                    m->m_thumbs.insert(id, image);
                    emit m->thumbArrived(id);
                    emit m->thumbsChanged();
                });
            });
        });
}

// Turns the device's name into a single path component: "A/B" becomes "A-B", and a line break
// becomes a dash too. No name, an empty one, "." and ".." become "iPhone", since the last two
// would name the parent folders instead of a new one.
QString IPhoneManager::folderName(const std::optional<QString>& deviceName)
{
    QString name = deviceName.value_or(QString());
    name.replace(u'/', u'-');
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control)
            c = u'-';
    }
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("iPhone");
    return name;
}

QString IPhoneManager::importDir() const
{
    return Roots::inUserFolder(Roots::UserFolder::pictures, L("iPhone 照片")) + u'/'
        + folderName(m_current ? m_current->name() : std::nullopt);
}

// Reads the import folder on a worker and swaps the result in on the main thread. Each call takes
// a new generation number: if calls 5 and 6 overlap and 5 finishes last, its result no longer
// matches and is discarded, so an older reading never overwrites a newer one.
void IPhoneManager::refreshImported()
{
    const quint64 generation = ++m_importedGeneration;
    QPointer<IPhoneManager> self = this;
    // importDir() is evaluated here, before the task starts, because it reads m_current, which
    // belongs to the calling thread.
    Pools::tasks().start([self, generation, folder = importDir()] {
        ImportIndex index = ImportIndex::read(folder);
        MainThread::post(self, [generation, index = std::move(index)](IPhoneManager* m) {
            if (generation != m->m_importedGeneration)
                return;
            // Shared, not copied: the index was built on the worker.
            m->m_imported = index;
            emit m->importedChanged();
        });
    });
}

// First step of an import: this filters the list on a worker, startImport checks the device again,
// importNext fetches one file after another, and finishImport reports. m_import is set during the
// whole run and is what keeps a second run out.
void IPhoneManager::importPhotos(const QList<IPhonePhoto>& list)
{
    if (!m_current || m_import)
        return;
    const QString folder = importDir();
    // Held from here on, so a second press waits for this import.
    m_import = Import{{}, folder, m_current, 0, 0};
    // What the folder holds right now decides, not the grid's copy of it: a photo is
    // never fetched twice. A folder of tens of thousands of photos takes a while
    // to read, so it is read off the main thread.
    QPointer<IPhoneManager> self = this;
    Pools::tasks().start([self, folder, list] {
        const ImportIndex present = ImportIndex::read(folder);
        QList<IPhonePhoto> pending;
        for (const IPhonePhoto& p : list) {
            if (!present.contains(p.name(), p.file.size))
                pending.append(p);
        }
        if (!pending.isEmpty())
            QDir().mkpath(folder);
        // Posted even when nothing is pending, because startImport is what releases m_import and
        // tells the user.
        MainThread::post(self, [pending = std::move(pending)](IPhoneManager* m) { m->startImport(pending); });
    });
}

void IPhoneManager::startImport(const QList<IPhonePhoto>& pending)
{
    // The device went while the folder was read: there is nothing to import from.
    if (!m_import || m_import->device != m_current || !m_current) {
        // Releasing the run here lets the next press start a new import.
        m_import.reset();
        return;
    }
    if (pending.isEmpty()) {
        m_import.reset();
        setMessage(Message{true, L("选中的都已经导入过了")});
        return;
    }
    m_import->pending = pending;
    setBusy(L("正在导入 {0}/{1}…", 0, pending.size()));
    importNext(0);
}

// Fetches the file at this index; its completion calls importNext with the next one, so one
// download runs at a time. With three files the text goes 1/3, 2/3, 3/3, and the call with index 3
// finishes the run. The device is the one stored in the run, so selecting another iPhone midway
// does not redirect the rest.
void IPhoneManager::importNext(int index)
{
    Import& run = *m_import;
    if (index >= run.pending.size()) {
        finishImport();
        return;
    }
    setBusy(L("正在导入 {0}/{1}…", index + 1, run.pending.size()));
    QPointer<IPhoneManager> self = this;
    run.device->requestDownload(run.pending[index].file, run.folder,
                                [self, index](const std::optional<QString>&, const std::optional<QString>& error) {
                                    MainThread::post(self, [index, failed = error.has_value()](IPhoneManager* m) {
                                        // A failed file is counted and the run goes on with the
                                        // next.
                                        if (failed)
                                            ++m->m_import->failed;
                                        else
                                            ++m->m_import->imported;
                                        m->importNext(index + 1);
                                    });
                                });
}

void IPhoneManager::finishImport()
{
    // The run is taken out before anything is reported: its counts and folder are still needed
    // below, while m_import is already free for another import.
    const Import run = std::move(*m_import);
    m_import.reset();
    setBusy(std::nullopt);
    QString text = L("已导入 {0} 个到“图片 › iPhone 照片”", run.imported);
    if (run.failed >= 1)
        text += L("，{0} 个失败", run.failed);
    setMessage(Message{run.failed == 0, text});
    // The folder is opened only when something new is in it and a way to open it was supplied.
    if (run.imported > 0 && m_services.openFolder)
        m_services.openFolder(run.folder);
    // The folder has changed, so the index behind the grid's "not imported" filter is read again.
    refreshImported();
}

void IPhoneManager::deletePhotos(const QList<IPhonePhoto>& list)
{
    if (!m_current || list.isEmpty())
        return;
    setBusy(L("正在从 iPhone 删除…"));
    QList<CameraItem> files;
    for (const IPhonePhoto& p : list)
        files.append(p.file);
    QPointer<IPhoneManager> self = this;
    m_current->requestDelete(files, [self](const std::optional<QString>& error) {
        MainThread::post(self, [error](IPhoneManager* m) {
            m->setBusy(std::nullopt);
            if (error)
                m->setMessage(Message{
                    false, L("删除失败：{0}。开了“iCloud 照片”的 iPhone 不允许电脑删除，请在 iPhone 上删。", *error)});
            else
                m->setMessage(Message{true, L("已从 iPhone 删除，可在 iPhone 的“最近删除”里找回")});
            // Done after a failure as well, so the list follows what the device reports now. If
            // the selection changed meanwhile, the new device is reloaded; with none, reload
            // returns at once.
            m->reload(m->m_current);
        });
    });
}
