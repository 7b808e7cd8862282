#pragma once

#include "BingImage.h"
#include "DesktopPicture.h"
#include "PhotoLibrary.h"
#include "WallpaperTarget.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class QImage;
class QMimeData;
class QNetworkAccessManager;

// Settings of the wallpaper features, in the application's own domain.
namespace WallpaperKeys {
constexpr auto target = "wallpaperTarget";
constexpr auto rotate = "wallpaperRotate";
constexpr auto folder = "wallpaperFolder";
constexpr auto rotateMinutes = "wallpaperRotateMinutes";
constexpr auto bingDaily = "wallpaperBingDaily";
constexpr auto bingLast = "wallpaperBingLast";
constexpr auto bingBase = "wallpaperBingBase";
} // namespace WallpaperKeys

// What the wallpaper manager asks of the world, replaceable in tests.
struct WallpaperEnvironment {
    std::function<QDateTime()> now;       // the local time of the day stamp
    std::function<int(int bound)> random; // uniform in [0, bound)
    std::function<int()> screenCount;     // screens attached
    int listWaitMs = 300;                 // the pause between checks of todayBing
    int versionDelayMs = 1000;            // the second currentVersion step
};

// The one model behind every wallpaper feature: it sets a picture on the desktop,
// as the screen saver's idle picture or both; runs the timer that rotates a
// folder's pictures or fetches the daily online image; takes pictures dropped on
// the appearance page; and publishes the outcome of each operation as a message.
// Main thread; the desktop's setting, file writes and decodes run on workers.
class WallpaperManager : public QObject {
    Q_OBJECT
public:
    struct Message {
        bool ok = false;
        QString text;
        bool operator==(const Message&) const = default;
    };

    using Environment = WallpaperEnvironment;

    explicit WallpaperManager(Environment environment = {}, QObject* parent = nullptr);
    ~WallpaperManager() override;
    static WallpaperManager& shared();

    // The wallpaper folder: <"Quelda 壁纸" localised> in the user's Pictures folder.
    static QString dir();
    static const QStringList& imageExts();
    static bool isImageFile(const QString& path);
    // The application's backup of the lock screen's picture as it first found it.
    static QString backupDir();
    static QString backupFile();
    // What a failure of the desktop's picture setting tells the user.
    static QString describe(const DesktopPicture::Failure& failure);
    // The daily image service's origin from the settings; empty when it is not an
    // https origin (or http on this machine's loopback, which the tests serve).
    static QUrl bingBase();

    QList<BingImage> bing() const { return m_bing; }
    bool loadingBing() const { return m_loadingBing; }
    bool busy() const { return m_busy; }
    std::optional<Message> message() const { return m_message; }
    int currentVersion() const { return m_currentVersion; }
    // The desktop picture of the main screen, as last read from the desktop.
    std::optional<QString> current() const { return m_current; }
    // Reads the desktop's picture again in the background (a change made in the
    // desktop's own settings shows up here).
    void refreshCurrent();

    // Puts the picture on every screen; `done` gets whether that worked.
    void apply(const QString& path, std::function<void(bool ok)> done = {});
    // Applies the picture to the target and publishes that target's message.
    void set(const QString& path, WallpaperTarget target);
    // Rebuilds the timer from the settings and runs one step at once.
    void sync();
    bool rotateEnabled() const;
    // The running timer's interval; 0 when none runs.
    int intervalSeconds() const;
    // A drop on the preview: file URLs (the first one counts) or image data.
    bool setDropped(const QMimeData* data);

    // The daily online image.
    void loadBing();
    void todayBing(std::function<void(std::optional<QString> path)> done);
    void download(const BingImage& image, std::function<void(std::optional<QString> path)> done);
    void setBing(const BingImage& image);
    // The picture's small version for the page's list, decoded on a worker; `done`
    // runs only when one arrived and `context` is still there.
    void thumbnail(const BingImage& image, QObject* context, std::function<void(const QImage&)> done);

    // The screen saver's picture: the lock screen's own picture where the desktop
    // has one (Plasma's screen locker). Absent on success, else the reason.
    std::optional<QString> setScreensaver(const QString& path);
    void restoreScreensaver();
    // Why this desktop has no screen-saver picture to set; empty where it has one.
    static QString screensaverUnavailable();

    // A picture of the photo library: its original goes to the wallpaper folder as
    // "Photos-<identifier>.<extension of its type>" and is set to the target.
    void setPhoto(const PhotoLibrary::Asset& asset, WallpaperTarget target);
    static QString photoFileName(const QString& localIdentifier, const QString& contentType);
    // A picture exported from elsewhere (the Photos library) is written to the
    // wallpaper folder as `name` and set to the target; nothing delivered is a failure.
    void setDelivered(const std::optional<QByteArray>& data, const QString& name, WallpaperTarget target);
    void setBusy(bool busy);

signals:
    void bingChanged();
    void loadingBingChanged();
    void busyChanged();
    void messageChanged();
    void currentVersionChanged();

private:
    // Every operation that ends in a message takes the next number when it starts.
    // A message of an operation that started before the one shown is dropped: an
    // answer that comes late (a list fetch started when the page opened) never hides
    // what the newest action reported.
    int beginAction() { return ++m_actions; }
    void setMessage(int action, bool ok, const QString& text);
    void applyFor(int action, const QString& path, std::function<void(bool ok)> done);
    void setFor(int action, const QString& path, WallpaperTarget target);
    void deliveredFor(int action, const std::optional<QByteArray>& data, const QString& name, WallpaperTarget target);
    void tick();
    void rotate();
    void dailyStep(const QString& stamp);
    void bumpVersion();
    void get(const QUrl& url, qint64 maxBytes, std::function<void(bool ok, int status, QByteArray body)> done);
    QNetworkAccessManager& network();

    Environment m_env;
    QList<BingImage> m_bing;
    bool m_loadingBing = false;
    bool m_busy = false;
    std::optional<Message> m_message;
    int m_actions = 0;
    int m_messageAction = 0; // the operation whose message shows
    int m_currentVersion = 0;
    std::optional<QString> m_current;
    QTimer m_timer;
    QNetworkAccessManager* m_network = nullptr;
};
