#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QCryptographicHash;
class QNetworkReply;
class QTemporaryFile;

// Fetches the vendor's platform tools once and puts them in place, trusting
// nothing it receives: the archive is the newest Linux platform-tools entry of the
// vendor's repository manifest, fetched from the same server over a checked
// connection, and must match that entry's size and SHA-1 before it is unpacked.
// It is unpacked into a fresh staging folder; only a copy whose adb answers
// "version" replaces the old one, so a failure keeps the copy there was.
//
// Lives on the main thread; the network waits are asynchronous, and parsing,
// unpacking and checking run on the phone-tool threads.
class AdbDownload : public QObject {
    Q_OBJECT
public:
    // Where the manifest and the archives are; both are user-default settings
    // ("adbManifestURL", "adbDownloadURL").
    struct Source {
        QUrl manifest;
        QUrl folder; // archive names of the manifest are resolved against it
        static std::optional<Source> fromSettings();
    };

    struct Archive {
        QUrl url;
        qint64 size = 0;
        QByteArray sha1; // 40 lower-case hexadecimal digits
    };

    static constexpr qint64 manifestLimit = qint64(16) << 20;
    static constexpr qint64 archiveLimit = qint64(512) << 20;

    // HTTPS, or plain HTTP to this machine only.
    static bool allowed(const QUrl& url);
    // The newest stable Linux platform-tools archive the manifest lists, resolved
    // against the source's folder; none when the manifest lists none on the
    // manifest's own server, or cannot be read.
    static std::optional<Archive> newestLinuxArchive(const QByteArray& manifest, const Source& source);
    // Unpacks the verified archive beside `toolsDir` and moves its platform-tools
    // folder into place. Blocks; returns why it failed, or nothing on success.
    static std::optional<QString> install(const QString& archive, const QString& toolsDir);

    using Done = std::function<void(const std::optional<QString>& failure)>;

    AdbDownload(Source source, QString toolsDir, QObject* parent = nullptr);
    ~AdbDownload() override;

    // Starts the download; `done` is called once, on the main thread.
    void start(Done done);

private:
    QNetworkReply* get(const QUrl& url);
    // Why the finished reply cannot be used, or nothing.
    static std::optional<QString> failureOf(QNetworkReply* reply);
    void fetchArchive(const Archive& archive);
    void finish(const std::optional<QString>& failure);

    Source m_source;
    QString m_toolsDir;
    Done m_done;
    QNetworkAccessManager m_network;
    QByteArray m_manifest;
    std::unique_ptr<QTemporaryFile> m_file;
    std::unique_ptr<QCryptographicHash> m_hash;
    qint64 m_received = 0;
    bool m_tooLarge = false;
};
