#pragma once

#include "PhotoLibrary.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

// Builds a photo library in the current home folder (a test's fixture home) and
// makes its changes fail on demand. Assets are added in memory and the index is
// written by write(); ending the object lets changes succeed again.
class FakePhotoLibrary {
public:
    FakePhotoLibrary() { QDir().mkpath(PhotoLibrary::originalsPath()); }
    ~FakePhotoLibrary() { PhotoLibrary::setChangeFailure(std::nullopt); }
    FakePhotoLibrary(const FakePhotoLibrary&) = delete;
    FakePhotoLibrary& operator=(const FakePhotoLibrary&) = delete;

    // What an added asset is besides its picture; each setter returns the options.
    struct Options {
        PhotoLibrary::MediaType mediaType = PhotoLibrary::MediaType::image;
        bool cloudOnly = false;
        bool favorite = false;
        QStringList albums;
        std::optional<QDateTime> deleted;

        Options& type(PhotoLibrary::MediaType t)
        {
            mediaType = t;
            return *this;
        }
        Options& onlyInCloud()
        {
            cloudOnly = true;
            return *this;
        }
        Options& favourite()
        {
            favorite = true;
            return *this;
        }
        Options& inAlbums(const QStringList& ids)
        {
            albums = ids;
            return *this;
        }
        Options& deletedOn(const QDateTime& when)
        {
            deleted = when;
            return *this;
        }
    };

    QString add(const QImage& image, const std::optional<QDateTime>& created) { return add(image, created, Options()); }
    // Saves the picture as an original (JPEG) and lists it with its pixel size;
    // returns its identifier. A cloud-only asset is listed without its file.
    QString add(const QImage& image, const std::optional<QDateTime>& created, const Options& options)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("/L0/001");
        const QString file = QStringLiteral("%1/%2.jpg").arg(m_assets.size() % 16, 1, 16).arg(m_assets.size());
        if (!options.cloudOnly) {
            QDir().mkpath(PhotoLibrary::originalsPath() + u'/' + file.section(u'/', 0, 0));
            image.save(PhotoLibrary::originalsPath() + u'/' + file, "JPEG", 92);
        }
        QJsonObject o{{"id", id},
                      {"file", file},
                      {"width", image.width()},
                      {"height", image.height()},
                      {"favorite", options.favorite},
                      {"cloudOnly", options.cloudOnly},
                      {"albums", QJsonArray::fromStringList(options.albums)}};
        o.insert("mediaType",
                 options.mediaType == PhotoLibrary::MediaType::image       ? "image"
                     : options.mediaType == PhotoLibrary::MediaType::video ? "video"
                                                                           : "audio");
        if (created)
            o.insert("created", created->toUTC().toString(Qt::ISODateWithMs));
        if (options.deleted)
            o.insert("deleted", options.deleted->toUTC().toString(Qt::ISODateWithMs));
        m_assets.append(o);
        return id;
    }

    void addAlbum(const QString& id, const QString& title)
    {
        m_albums.append(QJsonObject{{"id", id}, {"title", title}});
    }
    // Absent: the index carries no answer (not yet determined).
    void setAuthorization(std::optional<PhotoLibrary::AuthorizationStatus> status) { m_status = status; }

    void write() const
    {
        QJsonObject index{{"assets", m_assets}, {"albums", m_albums}};
        if (m_status)
            index.insert("authorization", PhotoLibrary::statusName(*m_status));
        QFile file(PhotoLibrary::indexPath());
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(index).toJson());
    }

    // Every change fails from now on, with this error or none.
    void failChanges(std::optional<PhotoLibrary::Error> error) { PhotoLibrary::setChangeFailure(std::optional(error)); }
    void succeedChanges() { PhotoLibrary::setChangeFailure(std::nullopt); }

    // The index as it is on disk now.
    static QJsonObject index()
    {
        QFile file(PhotoLibrary::indexPath());
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }

private:
    QJsonArray m_assets;
    QJsonArray m_albums;
    std::optional<PhotoLibrary::AuthorizationStatus> m_status = PhotoLibrary::AuthorizationStatus::authorized;
};
