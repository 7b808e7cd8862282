#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One picture of the daily image archive. `id` is the archive's "urlbase", a path
// on the service's host; the picture and its thumbnail are that path plus a suffix.
struct BingImage {
    QString id;
    QString title;
    QString copyright;
    QString date;

    bool operator==(const BingImage&) const = default;

    QUrl full(const QUrl& base) const;
    QUrl thumb(const QUrl& base) const;
    // The name of the picture's local file: the part of `id` after the last "id="
    // (all of it without one), without slashes or control characters, plus ".jpg".
    // Empty when nothing is left of the name.
    QString fileName() const;

    // One archive entry. An entry whose "urlbase" is missing, not text, not a path of
    // the base's host, or leaves no file name is no picture.
    static std::optional<BingImage> fromJson(const QVariantMap& entry, const QUrl& base);
    // The archive reply: its "images" in order. Absent when the body is not an
    // object holding an "images" array.
    static std::optional<QList<BingImage>> parseArchive(const QByteArray& body, const QUrl& base);
    // The archive's first entry as a picture, without its copyright; absent when
    // that entry is no picture.
    static std::optional<BingImage> newest(const QByteArray& body, const QUrl& base);
};
