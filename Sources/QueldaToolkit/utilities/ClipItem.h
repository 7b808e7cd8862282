#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <limits>
#include <optional>

// One entry of the clipboard history: copied text, files (their paths joined by
// line feeds) or an image kept as a PNG file beside the history file. Only the pin
// changes after an entry is made.
struct ClipItem {
    enum class Kind { text, image, files };

    QUuid id;
    QDateTime date;
    Kind kind = Kind::text;
    std::optional<QString> text;
    std::optional<QString> imageFile; // a bare "<UUID>.png" name, never a path
    std::optional<QString> source;    // the application in front when it was copied
    bool pinned = false;
    bool cut = false; // the copied text was longer than an entry keeps; its start is kept

    friend bool operator==(const ClipItem&, const ClipItem&) = default;

    // One line for lists and for searching: the trimmed text with line feeds shown
    // as " ⏎ ", the word for an image, or the files' names.
    QString preview() const { return preview(std::numeric_limits<qsizetype>::max()); }
    // Its first `maxChars` characters, made without building the rest: a row shows
    // only the start, and laying out the names of 10,000 files whole to show them
    // held the main thread for most of a second.
    QString preview(qsizetype maxChars) const;
    // What a row of the list can show of a preview at most.
    static constexpr qsizetype rowPreviewChars = 2000;
    // The paths of a files entry, in their order.
    QStringList paths() const;

    static QString kindName(Kind kind);

    // The most of a copied text an entry keeps, in UTF-8 bytes.
    static constexpr qsizetype maxTextBytes = 1 << 20;
    // Cuts the text to at most maxTextBytes of UTF-8 at a character boundary;
    // true when anything was dropped.
    static bool cutToLimit(QString& text);
    // The most paths a files entry keeps: the first of them, as many as fit in
    // maxTextBytes joined.
    static constexpr qsizetype maxPaths = 10000;
    // Cuts a copied list of paths to what an entry keeps; true when any was dropped.
    static bool cutPaths(QStringList& paths);
    // At least as many bytes as the entry takes in the history file, found without
    // encoding it.
    static qint64 encodedSizeBound(const ClipItem& item);

    // True for the only image file names an entry may refer to: a UUID followed by
    // ".png", so a name from the file can never reach outside the folder.
    static bool isImageName(const QString& name);

    // The history file: a JSON array, newest first. Ids are written as upper-case
    // UUIDs and dates as seconds since 2001-01-01 UTC; absent fields are left out,
    // and "cut" is written only when true.
    static QByteArray encode(const QList<ClipItem>& items);
    // Absent when anything but an optional field does not fit, so no entry of a
    // damaged file is used. An optional field that is null counts as absent, and so
    // does an image file name that is not a bare "<UUID>.png".
    static std::optional<QList<ClipItem>> decode(const QByteArray& json);
};
