// The daily online image: the archive list, downloads into the wallpaper folder,
// today's picture for the phone pages and the timer's once-a-day step.
#include "WallpaperManager.h"

#include "AtomicFile.h"
#include "FS.h"
#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"
#include "PreferenceDomain.h"
#include "Published.h"

#include <QDir>
#include <QHostAddress>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>
#include <QUrlQuery>

namespace {

// Limits for get(), which aborts a transfer that passes them, so an unexpected reply cannot grow
// without bound in memory.
constexpr qint64 maxListBytes = 1024 * 1024;
// A 4K JPEG is a few megabytes; a reply beyond this is not the picture.
constexpr qint64 maxImageBytes = 64 * 1024 * 1024;
constexpr qint64 maxThumbBytes = 4 * 1024 * 1024;
// Counts time without any data moving, not the whole transfer, so a slow but steady download may
// take longer.
constexpr int transferTimeoutMs = 60'000;
// Together with the interval listWaitMs this bounds how long todayBing() waits for a list.
constexpr int listChecks = 20;

QUrl archiveUrl(const QUrl& base, int count)
{
    // Plain joining works because bingBase() returns an origin without a trailing slash.
    QUrl url(base.toString() + QStringLiteral("/HPImageArchive.aspx"));
    url.setQuery(QStringLiteral("format=js&idx=0&n=%1&mkt=zh-CN").arg(count));
    return url;
}

QString localFile(const BingImage& image)
{
    return WallpaperManager::dir() + u'/' + image.fileName();
}

} // namespace

// Gives the service's origin (scheme, host and port), or an empty URL when the stored text is
// anything else. User info, a path other than a single slash, a query or a fragment is refused.
// Plain http passes only for this machine: http on localhost with port 8080 is accepted, http on
// another host is not.
QUrl WallpaperManager::bingBase()
{
    PreferenceDomain& defaults = Defaults::standard();
    defaults.registerDefaults({{QString::fromLatin1(WallpaperKeys::bingBase), QStringLiteral("https://www.bing.com")}});
    const QUrl base(defaults.string(QString::fromLatin1(WallpaperKeys::bingBase)).value_or(QString()),
                    QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty()
        || !(base.path().isEmpty() || base.path() == u"/") || base.hasQuery() || base.hasFragment())
        return {};
    const bool loopback = QHostAddress(base.host()).isLoopback() || base.host() == u"localhost";
    if (base.scheme() != u"https" && !(base.scheme() == u"http" && loopback))
        return {};
    QUrl origin = base;
    // Drops a lone slash, which would otherwise double when a path is appended.
    origin.setPath(QString());
    return origin;
}

QNetworkAccessManager& WallpaperManager::network()
{
    // Made at the first request and owned by the manager, so it lives in the manager's thread,
    // where its requests must be made.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return *m_network;
}

// Calls done with the outcome: before returning for an invalid URL, later from the event loop
// otherwise. A status of 0 means no HTTP answer. ok says only that the server answered, so a
// caller that needs the content must check the status as well.
void WallpaperManager::get(const QUrl& url, qint64 maxBytes,
                           std::function<void(bool ok, int status, QByteArray body)> done)
{
    if (!url.isValid()) {
        done(false, 0, {});
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = network().get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64) {
        if (received > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, maxBytes, done = std::move(done)] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Error codes from ContentAccessDenied upwards describe the server's answer, those below
        // it network and proxy trouble. A 404 therefore arrives with ok true and status 404, while
        // a connection lost halfway gives false even if the status was 200.
        const bool ok = reply->error() == QNetworkReply::NoError
            || (status > 0 && reply->error() >= QNetworkReply::ContentAccessDenied);
        const QByteArray body = ok ? reply->read(maxBytes) : QByteArray();
        done(ok && status > 0, status, body);
    });
}

void WallpaperManager::loadBing()
{
    if (m_loadingBing)
        return;
    publish(this, m_loadingBing, true, &WallpaperManager::loadingBingChanged);
    const QUrl base = bingBase();
    // Numbered before the request, so a late failure cannot cover the message of an action started
    // after it.
    const int action = beginAction();
    get(archiveUrl(base, 8), maxListBytes, [this, action, base](bool ok, int, const QByteArray& body) {
        const auto images = ok ? BingImage::parseArchive(body, base) : std::nullopt;
        if (images) {
            // The list has to be published before the loading flag drops: todayBing() wakes on the
            // flag and looks at the list right then. A failure leaves the earlier list in place.
            publish(this, m_bing, *images, &WallpaperManager::bingChanged);
        } else {
            setMessage(action, false, L("获取必应壁纸失败，请检查网络"));
        }
        publish(this, m_loadingBing, false, &WallpaperManager::loadingBingChanged);
    });
}

// Answers with the path of the local file, or with nothing when there is no list or the download
// fails. A list already loaded is used without asking again.
void WallpaperManager::todayBing(std::function<void(std::optional<QString> path)> done)
{
    if (!m_bing.isEmpty()) {
        download(m_bing.constFirst(), std::move(done));
        return;
    }
    // Does nothing when a load is already running; the wait below then joins that one.
    loadBing();
    // The wait ends when the list request has answered, or after the last check of
    // the list while it stays empty, whichever comes first: a list that has answered
    // cannot fill any more, and a loaded machine answers later than any fixed pause.
    auto* wait = new QTimer(this);
    // The timer is also the context object of both connections below, which lets finish cut them
    // by naming it.
    wait->setInterval(m_env.listWaitMs);
    auto checks = std::make_shared<int>(0);
    const auto finish = [this, wait, done = std::move(done)] {
        // Once only, whichever of the two calls it.
        disconnect(this, nullptr, wait, nullptr);
        wait->disconnect();
        wait->stop();
        // Not deleted directly, because finish may be running inside this timer's own timeout
        // signal.
        wait->deleteLater();
        if (m_bing.isEmpty())
            done(std::nullopt);
        else
            download(m_bing.constFirst(), done);
    };
    connect(this, &WallpaperManager::loadingBingChanged, wait, [this, finish] {
        if (!m_loadingBing)
            finish();
    });
    connect(wait, &QTimer::timeout, wait, [this, checks, finish] {
        // With an empty list the first 19 checks return and the 20th gives up; with a filled one
        // the next check finishes.
        if (m_bing.isEmpty() && ++*checks < listChecks)
            return;
        finish();
    });
    // An answer given inside loadBing() sent its signal before the connection above existed, so
    // the flag is looked at once more here.
    if (!m_loadingBing) {
        // loadBing answered at once (an address it cannot ask).
        finish();
        return;
    }
    wait->start();
}

void WallpaperManager::download(const BingImage& image, std::function<void(std::optional<QString> path)> done)
{
    const QString file = localFile(image);
    // Without a name the path would be the folder itself, which the existence test below would
    // take for a finished download.
    if (image.fileName().isEmpty()) {
        done(std::nullopt);
        return;
    }
    // A picture already in the folder is used as it is, so choosing it again costs no request.
    if (FS::exists(file)) {
        done(file);
        return;
    }
    QPointer<WallpaperManager> self(this);
    get(image.full(bingBase()), maxImageBytes, [self, file, done](bool ok, int status, const QByteArray& body) {
        // An error page such as a 404 also comes with ok true, so the status decides.
        if (!ok || status != 200) {
            done(std::nullopt);
            return;
        }
        // Only a picture is kept: an error page served with 200 is thrown away. The
        // decode and the write run on a worker; the file appears whole or not at all.
        Pools::tasks().start([self, file, body, done] {
            const bool picture = !QImage::fromData(body).isNull();
            bool kept = false;
            if (picture) {
                kept = AtomicFile::write(file, body, AtomicFile::Folders::make) == 0;
            }
            // A failed write still counts when the file is there, for example because a second
            // download of the same picture stored it first.
            const bool there = kept || (picture && FS::exists(file));
            MainThread::post(
                self, [there, file, done](WallpaperManager*) { done(there ? std::optional(file) : std::nullopt); });
        });
    });
}

// Calls done only with a decoded image. On failure it stays silent, so the caller keeps whatever
// it shows. Nothing is stored on disk.
void WallpaperManager::thumbnail(const BingImage& image, QObject* context, std::function<void(const QImage&)> done)
{
    QPointer<QObject> target(context);
    get(image.thumb(bingBase()), maxThumbBytes,
        [target, done = std::move(done)](bool ok, int status, const QByteArray& body) {
            // The context may have died during the transfer; decoding for it would be wasted work.
            if (!ok || status != 200 || !target)
                return;
            Pools::tasks().start([target, body, done] {
                QImage decoded = QImage::fromData(body);
                if (decoded.isNull())
                    return;
                MainThread::post(target, [decoded = std::move(decoded), done](QObject*) { done(decoded); });
            });
        });
}

// Busy covers the download and ends once the picture has been handed to setFor(), whose desktop
// write goes on by itself. The target is read after the download, so a change made meanwhile
// counts.
void WallpaperManager::setBing(const BingImage& image)
{
    setBusy(true);
    const int action = beginAction();
    QPointer<WallpaperManager> self(this);
    download(image, [self, action](std::optional<QString> file) {
        if (!self)
            return;
        if (!file)
            self->setMessage(action, false, L("下载壁纸失败，请检查网络"));
        else
            self->setFor(action, *file, WallpaperTargets::current());
        self->setBusy(false);
    });
}

// Failures show no message and leave the stamp alone, so the timer's next tick tries again.
void WallpaperManager::dailyStep(const QString& stamp)
{
    const QUrl base = bingBase();
    const int action = beginAction();
    QPointer<WallpaperManager> self(this);
    get(archiveUrl(base, 1), maxListBytes, [self, action, base, stamp](bool ok, int, const QByteArray& body) {
        if (!self || !ok)
            return;
        // The timer's picture is named like the page's, so it is fetched only once.
        const std::optional<BingImage> image = BingImage::newest(body, base);
        if (!image)
            return;
        self->download(*image, [self, action, stamp](std::optional<QString> file) {
            if (!self || !file)
                return;
            // Goes to the desktop picture whatever target is chosen for manual changes. The stamp
            // is stored whether or not the desktop took the picture, so a refusal is not repeated
            // the same day.
            self->applyFor(action, *file, [self, stamp](bool) {
                if (self)
                    Defaults::standard().set(QString::fromLatin1(WallpaperKeys::bingLast), stamp);
            });
        });
    });
}
