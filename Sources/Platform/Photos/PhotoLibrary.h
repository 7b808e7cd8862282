#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The user's photo library. There is no photo service here, so the library is a
// package folder, "Photos Library.photoslibrary" in the user's Pictures folder (a package, so folder
// walks never enter it), holding the original files under "originals/" and an
// index, "library.json": the assets, the albums and whether this application may
// read the library. The index is outside data: it is read within a size bound,
// every field is type-checked, an entry that does not hold together is left out,
// and an original must lie inside "originals/". Changes rewrite the index
// atomically and keep every field they do not change.
//
// Index:
//   { "authorization": "notDetermined" | "restricted" | "denied" | "authorized" | "limited",
//     "albums": [ { "id": "<UUID>/L0/040", "title": "…" } ],
//     "assets": [ { "id": "<UUID>/L0/001", "file": "<path under originals/>",
//                   "mediaType": "image" | "video" | "audio",
//                   "created": "<ISO 8601>", "width": 4032, "height": 3024,
//                   "favorite": false, "albums": ["<album id>"], "cloudOnly": false,
//                   "deleted": "<ISO 8601>" } ] }
//
// Every function may be called from any thread; completions arrive on a worker.
namespace PhotoLibrary {

enum class AuthorizationStatus { notDetermined, restricted, denied, authorized, limited };
enum class MediaType { unknown, image, video, audio };
enum class ContentMode { aspectFit, aspectFill };

struct Asset {
    QString localIdentifier;
    MediaType mediaType = MediaType::unknown;
    std::optional<QDateTime> creationDate;
    int pixelWidth = 0;
    int pixelHeight = 0;
    bool favorite = false;
    bool cloudOnly = false;               // the original is not on this machine
    QStringList albums;                   // identifiers of the albums holding it
    std::optional<QDateTime> deletedDate; // in the recently-deleted album since then
    QString file;                         // the original's absolute path
};

struct Album {
    QString localIdentifier;
    QString title;
    int estimatedAssetCount = 0; // assets of any media type in it, deleted ones aside
};

// An original as stored: its bytes and their content type ("image/jpeg"; empty
// when the bytes are of no type this machine knows).
struct ImageData {
    QByteArray bytes;
    QString contentType;
};

// A failed change, as the library reports it.
struct Error {
    QString description;
};

// The library's package folder, and the files in it.
QString libraryPath();
QString indexPath();
QString originalsPath();

// True when the library's index is there and can be read.
bool exists();

// This application's access. Without a library there is nothing to protect: it is
// authorised (and the library empty).
AuthorizationStatus authorizationStatus();
QString statusName(AuthorizationStatus status);

// Asks for read-write access. Nothing here can show the system's question, so an
// access not yet determined is granted and stored; a refused, restricted or limited
// access stays what the index says. The handler runs on a worker thread.
void requestAuthorization(std::function<void(AuthorizationStatus)> handler);

// Assets not deleted, of the media type, oldest first (an asset without a date
// first; equal dates in index order).
QList<Asset> fetchAssets(MediaType type);
// Assets not deleted with these identifiers, in index order.
QList<Asset> fetchAssets(const QStringList& localIdentifiers);
QList<Album> albums();

// The asset's picture decoded from its original, upright, sized to the target as
// the mode says and never enlarged. Synchronous; nothing is ever downloaded, so a
// cloud-only asset (or a missing original) delivers a null image.
QImage requestImage(const Asset& asset, QSize targetSize, ContentMode mode);

// The asset's original as stored, edits and orientation untouched. Nothing for a
// cloud-only asset, a missing or unreadable original, or one outside "originals/".
// Synchronous.
std::optional<ImageData> requestImageData(const Asset& asset);
// Moves the assets to the recently-deleted album: each gets a deleted date and
// leaves every fetch. The completion runs on a worker thread with success, or with
// failure and the error when there is one; a library whose index is missing or
// unreadable fails without one. `notFound` names the identifiers the index no
// longer has, which nothing was done to; when none of them is there, nothing was
// moved and that is a failure too.
using Completion = std::function<void(bool success, std::optional<Error> error, QStringList notFound)>;
void deleteAssets(const QStringList& localIdentifiers, Completion completion);

// Tests: while set, every change fails this way (an error, or none at all) and
// nothing is written.
void setChangeFailure(std::optional<std::optional<Error>> failure);

} // namespace PhotoLibrary
