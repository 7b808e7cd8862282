#pragma once

#include "AndroidListing.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

// The entries of the phone folder shown by the file tab, one row each: the name with
// its symbol, the size of a file, and the date. A camera folder holds tens of
// thousands of entries, a large one a million: the model reads the listing's
// records as they are (shared, never copied), and the view asks only for the rows
// it paints.
class AndroidFileModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { name, size, date, columns };

    explicit AndroidFileModel(QObject* parent = nullptr);

    // The symbol of a file's row, chosen by its extension ("photo", "film", …).
    static QString symbol(const QString& fileName);

    void setFiles(const AndroidListing& files);
    const AndroidListing& files() const { return m_files; }
    AndroidFile file(int row) const { return m_files.at(row); }
    QString fileName(int row) const { return m_files.name(row); }
    // The row of the entry with the name, or -1.
    int rowOf(const QString& name) const { return int(m_files.rowOf(name)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QIcon iconFor(const QString& name, bool isDir) const;

    AndroidListing m_files;
    mutable QHash<QString, QIcon> m_icons; // tinted once per symbol
};
