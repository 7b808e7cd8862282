/*
 * Puts a picture on the desktop, the screen saver or both, whether it comes as a path, a drop,
 * delivered photo data or from the timer. Every route ends in applyFor() or setFor(). An action
 * takes a number from beginAction() at its start and carries it through the workers, and
 * setMessage() uses it to keep late results from covering newer ones. Files and the desktop
 * picture are handled on the task pool, while members change in functions posted to the main
 * thread. sync() turns the stored settings into a running timer and has to be called again after
 * they change.
 */
#include "WallpaperManager.h"

#include "AtomicFile.h"
#include "DesktopPicture.h"
#include "FS.h"
#include "Localization.h"
#include "MainThread.h"
#include "PathBytes.h"
#include "Pools.h"
#include "PreferenceDomain.h"
#include "Published.h"
#include "Roots.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QRandomGenerator>
#include <QScreen>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>

namespace WallpaperTargets {
WallpaperTarget stored()
{
    return fromRaw(Defaults::standard().integer(QString::fromLatin1(WallpaperKeys::target)));
}

// Where the desktop has no lock screen, the other targets fall back to the desktop. The stored
// choice is not altered, so it applies again on a desktop that has one.
WallpaperTarget current()
{
    const WallpaperTarget chosen = stored();
    return chosen != WallpaperTarget::desktop && !DesktopPicture::hasLockScreen() ? WallpaperTarget::desktop : chosen;
}
} // namespace WallpaperTargets

namespace {

constexpr int minMinutes = 5;
// A week: a longer rotation is no rotation, and the product stays far from overflow.
constexpr int maxMinutes = 7 * 24 * 60;
// Three hours between looks, though the daily picture is set once a day: the extra ticks notice a
// new day and retry after a failure.
constexpr int dailySeconds = 3 * 60 * 60;

PreferenceDomain& d()
{
    return Defaults::standard();
}

QString settingKey(const char* k)
{
    return QString::fromLatin1(k);
}

// Fills in the hooks the caller left empty, so the rest can call them without a check. The bound
// of random is exclusive: 3 gives 0, 1 or 2.
WallpaperManager::Environment completed(WallpaperManager::Environment env)
{
    if (!env.now)
        env.now = [] { return QDateTime::currentDateTime(); };
    if (!env.random)
        env.random = [](int bound) { return int(QRandomGenerator::system()->bounded(bound)); };
    // Without a GUI application there are no screens, and applyFor() then writes nothing.
    if (!env.screenCount)
        env.screenCount = [] { return qGuiApp ? int(QGuiApplication::screens().size()) : 0; };
    return env;
}

// The images of a rotation folder, hidden files and subfolders left out, by name.
QStringList folderImages(const QString& folder)
{
    QStringList out;
    const QDir dir(folder);
    // A folder that is missing or cannot be read gives an empty list, which rotate() takes as
    // nothing to do.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (WallpaperManager::isImageFile(info.fileName()))
            out.append(info.absoluteFilePath());
    return out;
}

} // namespace

// A refusal is shown in the desktop's own words when it gave some; an unsupported desktop is named
// when its name is known.
QString WallpaperManager::describe(const DesktopPicture::Failure& failure)
{
    switch (failure.kind) {
    case DesktopPicture::Failure::Kind::unsupported:
        return failure.detail.isEmpty() ? L("没有识别出正在运行的桌面，本应用不知道把图片设到哪里")
                                        : L("这个桌面（{0}）没有本应用能设置的壁纸", failure.detail);
    case DesktopPicture::Failure::Kind::refused:
        return failure.detail.isEmpty() ? L("桌面没有接受这张图片") : failure.detail;
    case DesktopPicture::Failure::Kind::notKept: return L("桌面没有接受这张图片");
    }
    return {};
}

WallpaperManager::WallpaperManager(Environment environment, QObject* parent)
    : QObject(parent)
    , m_env(completed(std::move(environment)))
{
    // The tick is put off to the next turn of the event loop, so it does not run inside the
    // timer's own signal.
    connect(&m_timer, &QTimer::timeout, this, [this] { QTimer::singleShot(0, this, &WallpaperManager::tick); });
    // The answer comes later from a worker; until then the current picture is unknown.
    refreshCurrent();
}

WallpaperManager::~WallpaperManager() = default;

WallpaperManager& WallpaperManager::shared()
{
    // Created on first use and never deleted, so it is not torn down among other statics at exit.
    static auto* instance = new WallpaperManager;
    return *instance;
}

QString WallpaperManager::dir()
{
    return Roots::inUserFolder(Roots::UserFolder::pictures, L("Quelda 壁纸"));
}

const QStringList& WallpaperManager::imageExts()
{
    static const QStringList exts = {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                     QStringLiteral("heic"), QStringLiteral("tiff"), QStringLiteral("webp"),
                                     QStringLiteral("bmp")};
    return exts;
}

// Goes by the last suffix in any letter case, so Beach.JPG passes; the content is not looked at.
bool WallpaperManager::isImageFile(const QString& path)
{
    return imageExts().contains(QFileInfo(path).suffix().toLower());
}

void WallpaperManager::refreshCurrent()
{
    QPointer<WallpaperManager> self(this);
    Pools::tasks().start([self] {
        const std::optional<QString> picture = DesktopPicture::backend().read();
        MainThread::post(self, [picture](WallpaperManager* m) {
            // Views are told only when the path differs from the known one, so calling this often
            // is cheap for them.
            if (m->m_current == picture)
                return;
            m->m_current = picture;
            m->bumpVersion();
        });
    });
}

// The version changes even when the path does not, which tells a view to load the picture again
// although its file name is the same.
void WallpaperManager::bumpVersion()
{
    ++m_currentVersion;
    emit currentVersionChanged();
}

void WallpaperManager::setMessage(int action, bool ok, const QString& text)
{
    // With action 7 already shown, a late failure of action 5 is dropped. An equal number passes,
    // so one action may replace its own message, as setting both targets does.
    if (action < m_messageAction)
        return;
    m_messageAction = action;
    m_message = Message{ok, text};
    emit messageChanged();
}

void WallpaperManager::setBusy(bool busy)
{
    publish(this, m_busy, busy, &WallpaperManager::busyChanged);
}

void WallpaperManager::apply(const QString& path, std::function<void(bool ok)> done)
{
    applyFor(beginAction(), path, std::move(done));
}

// Sets the desktop picture on a worker, then reports on the main thread in a fixed order: current
// picture, version, message, done. The callback comes last so that it can replace the message
// under the same action number.
void WallpaperManager::applyFor(int action, const QString& path, std::function<void(bool ok)> done)
{
    // Asked before the worker starts, because screens belong to the GUI thread.
    const int screens = m_env.screenCount();
    QPointer<WallpaperManager> self(this);
    Pools::tasks().start([self, action, path, screens, done = std::move(done)] {
        const DesktopPicture::Backend desktop = DesktopPicture::backend();
        // The desktop keeps one picture for all its screens: one write sets every
        // screen, and with no screen there is nothing to set.
        const std::optional<DesktopPicture::Failure> failure = screens > 0 ? desktop.write(path) : std::nullopt;
        const std::optional<QString> error = failure ? std::optional(describe(*failure)) : std::nullopt;
        // Read back instead of assuming the given path, so m_current holds what the desktop
        // reports even after a failed write.
        const std::optional<QString> now = desktop.read();
        MainThread::post(self, [action, error, now, done](WallpaperManager* m) {
            m->m_current = now;
            m->bumpVersion();
            // A second bump after a delay lets views load again in case the desktop was not
            // finished at the first.
            QTimer::singleShot(m->m_env.versionDelayMs, m, &WallpaperManager::bumpVersion);
            if (error)
                m->setMessage(action, false, L("设置失败：{0}", *error));
            else
                m->setMessage(action, true, L("壁纸已更换"));
            if (done)
                done(!error);
        });
    });
}

void WallpaperManager::set(const QString& path, WallpaperTarget target)
{
    setFor(beginAction(), path, target);
}

void WallpaperManager::setFor(int action, const QString& path, WallpaperTarget target)
{
    switch (target) {
    case WallpaperTarget::desktop: applyFor(action, path, {}); return;
    case WallpaperTarget::screensaver:
        // Runs directly on the calling thread and returns an error text, or nothing on success.
        if (const auto error = setScreensaver(path))
            setMessage(action, false, L("设置屏保失败：{0}", *error));
        else
            setMessage(action, true, L("屏保已更换"));
        return;
    case WallpaperTarget::both: {
        QPointer<WallpaperManager> self(this);
        // The screen saver waits for the desktop step and is tried even if that step failed. When
        // both fail, the screen saver's error is the one left showing.
        applyFor(action, path, [self, action, path](bool desktopDone) {
            if (!self)
                return;
            if (const auto error = self->setScreensaver(path))
                self->setMessage(action, false, L("设置屏保失败：{0}", *error));
            // A failed desktop step keeps its own message: success would hide it.
            else if (desktopDone)
                self->setMessage(action, true, L("桌面和屏保都已更换"));
        });
        return;
    }
    }
}

// The switch alone is not enough: without a chosen folder there is nothing to rotate, and the
// daily picture may use the timer instead.
bool WallpaperManager::rotateEnabled() const
{
    return d().boolValue(settingKey(WallpaperKeys::rotate))
        && d().string(settingKey(WallpaperKeys::folder)).has_value();
}

int WallpaperManager::intervalSeconds() const
{
    // Reads the running timer, not the settings, so 0 means that neither rotation nor the daily
    // picture is active.
    return m_timer.isActive() ? m_timer.interval() / 1000 : 0;
}

// Rotation takes the timer when both features are on. The old timer is stopped before the settings
// are read, so switching both off leaves none running.
void WallpaperManager::sync()
{
    d().registerDefaults({{settingKey(WallpaperKeys::rotateMinutes), 60}});
    m_timer.stop();
    const bool rotating = rotateEnabled();
    if (!rotating && !d().boolValue(settingKey(WallpaperKeys::bingDaily)))
        return;
    // A stored 1 becomes 5 minutes, or 300,000 ms. A stored 20,000 becomes 10,080 minutes, or
    // 604,800,000 ms, which still fits the int the timer takes.
    const qint64 minutes =
        std::clamp<qint64>(d().integer(settingKey(WallpaperKeys::rotateMinutes)), minMinutes, maxMinutes);
    m_timer.start(int(rotating ? minutes * 60 : dailySeconds) * 1000);
    // The first change comes at once instead of after a full interval, so each call while rotating
    // also changes the picture.
    tick();
}

void WallpaperManager::tick()
{
    if (rotateEnabled()) {
        rotate();
        return;
    }
    if (!d().boolValue(settingKey(WallpaperKeys::bingDaily)))
        return;
    // The local day is the key: ticks later on the same day find the stored stamp equal and stop.
    const QString stamp = m_env.now().toString(QStringLiteral("yyyyMMdd"));
    if (d().string(settingKey(WallpaperKeys::bingLast)) == stamp)
        return;
    dailyStep(stamp);
}

void WallpaperManager::rotate()
{
    const QString folder = d().string(settingKey(WallpaperKeys::folder)).value_or(QString());
    // Copied on the main thread, since the choice below must not depend on a change of m_current
    // while the folder is read.
    const std::optional<QString> current = m_current;
    const int action = beginAction();
    QPointer<WallpaperManager> self(this);
    // A folder on a slow or network disk must not hold up the window.
    Pools::tasks().start([self, action, folder, current] {
        const QStringList images = folderImages(folder);
        MainThread::post(self, [action, images, current](WallpaperManager* m) {
            if (images.isEmpty())
                return;
            QStringList candidates;
            // The picture now showing is left out, so a rotation always changes something if it
            // can: with a, b and c in the folder and b showing, random(2) picks a or c. Both paths
            // are made absolute before comparing.
            for (const QString& image : images)
                if (!current || QFileInfo(image).absoluteFilePath() != QFileInfo(*current).absoluteFilePath())
                    candidates.append(image);
            // If the only image is the one showing, it is set again. Rotation changes the desktop
            // picture alone, whatever target is stored.
            m->applyFor(action,
                        candidates.isEmpty() ? images.first() : candidates.at(m->m_env.random(int(candidates.size()))),
                        {});
        });
    });
}

// The result says whether the drop is accepted, not whether a picture was set: a dropped file that
// is no image returns true and changes nothing. Only the first URL is looked at.
bool WallpaperManager::setDropped(const QMimeData* data)
{
    if (!data)
        return false;
    const QStringList formats = data->formats();
    const bool imageData = data->hasImage() || std::any_of(formats.cbegin(), formats.cend(), [](const QString& f) {
                               return f.startsWith(QStringLiteral("image/"));
                           });
    if (!data->hasUrls() && !imageData)
        return false;
    // Target and action number are fixed at the drop, so a later change of the setting does not
    // redirect it.
    const WallpaperTarget target = WallpaperTargets::current();
    const int action = beginAction();
    QPointer<WallpaperManager> self(this);
    if (data->hasUrls()) {
        const QString path = PathBytes::fromFileUrl(data->urls().constFirst());
        if (path.isEmpty() || !isImageFile(path))
            return true;
        MainThread::post(self, [action, path, target](WallpaperManager* m) { m->setFor(action, path, target); });
        return true;
    }
    // Image data is kept as delivered when it comes in a stored format, else encoded
    // once as PNG; the copy lives in the wallpaper folder for good.
    QByteArray bytes;
    QString ext = QStringLiteral("png");
    // The order is the preference: a source offering both JPEG and PNG is stored as JPEG.
    for (const auto& [mime, suffix] : {std::pair{"image/jpeg", "jpg"},
                                       {"image/png", "png"},
                                       {"image/webp", "webp"},
                                       {"image/bmp", "bmp"},
                                       {"image/tiff", "tiff"}}) {
        if (data->hasFormat(QString::fromLatin1(mime))) {
            bytes = data->data(QString::fromLatin1(mime));
            ext = QString::fromLatin1(suffix);
            break;
        }
    }
    // Taken out here because the drop's data may not outlive this call, so the worker cannot read
    // it.
    const QImage image = bytes.isEmpty() ? qvariant_cast<QImage>(data->imageData()) : QImage();
    // Eight digits of a random identifier keep drops from sharing a name.
    const QString file =
        dir() + QStringLiteral("/Dropped-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8) + u'.' + ext;
    Pools::tasks().start([self, action, bytes, image, file, target] {
        QByteArray encoded = bytes;
        // Empty bytes mean none of the listed formats was delivered. If no image could be read
        // either, the save writes nothing and the still empty buffer becomes EINVAL below, which
        // ends as a message.
        if (encoded.isEmpty()) {
            QBuffer buffer(&encoded);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        const int err = encoded.isEmpty() ? EINVAL : AtomicFile::write(file, encoded, AtomicFile::Folders::make);
        MainThread::post(self, [action, err, file, target](WallpaperManager* m) {
            if (err)
                m->setMessage(action, false, FS::Error::fromErrno(err).description);
            else
                m->setFor(action, file, target);
        });
    });
    return true;
}

void WallpaperManager::setDelivered(const std::optional<QByteArray>& data, const QString& name, WallpaperTarget target)
{
    deliveredFor(beginAction(), data, name, target);
}

void WallpaperManager::deliveredFor(int action, const std::optional<QByteArray>& data, const QString& name,
                                    WallpaperTarget target)
{
    // Cleared before the data is looked at, so the busy state ends on the failure path too; the
    // write below runs without it.
    setBusy(false);
    if (!data) {
        setMessage(action, false, L("读取照片失败（iCloud 照片可能还没下载）"));
        return;
    }
    // The name is used unchanged, so it must be a plain file name with its suffix.
    const QString file = dir() + u'/' + name;
    QPointer<WallpaperManager> self(this);
    Pools::tasks().start([self, action, data = *data, file, target] {
        const int err = AtomicFile::write(file, data, AtomicFile::Folders::make);
        const QString error = err ? FS::Error::fromErrno(err).description : QString();
        MainThread::post(self, [action, error, file, target](WallpaperManager* m) {
            // The picture is set only after its file is completely written, since setFor() hands
            // on a path, not the data.
            if (!error.isEmpty())
                m->setMessage(action, false, error);
            else
                m->setFor(action, file, target);
        });
    });
}
