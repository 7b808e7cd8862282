#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// What an import folder already holds, to tell which photos were imported before.
// A photo counts as imported when a file of its size stands under its name, or
// under a numbered variant of it ("IMG_0001 2.JPG"): the camera's counter wraps, so
// a new photo may reuse an old name, and a download never replaces a file but
// takes the next number.
class ImportIndex {
public:
    ImportIndex() = default;

    // Reads the folder's plain files; a missing folder holds nothing. Blocking.
    static ImportIndex read(const QString& folder);

    void add(const QString& name, qint64 size);
    bool contains(const QString& name, qint64 size) const;
    bool isEmpty() const { return m_sizes.isEmpty(); }

    // The name a numbered variant stands for ("IMG_0001 2.JPG" → "IMG_0001.JPG").
    static QString unnumbered(const QString& name);

    friend bool operator==(const ImportIndex&, const ImportIndex&) = default;

private:
    QHash<QString, QSet<qint64>> m_sizes; // by unnumbered name
};
