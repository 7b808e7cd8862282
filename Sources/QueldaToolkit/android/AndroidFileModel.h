#pragma once

#include "AndroidFile.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>

// The entries of the phone folder shown by the file tab, one row each: the name with
// its symbol, the size of a file, and the date. A camera folder holds tens of
// thousands of entries, so the view asks only for the rows it paints.
class AndroidFileModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { name, size, date, columns };

    explicit AndroidFileModel(QObject* parent = nullptr);

    // The symbol of a file's row, chosen by its extension ("photo", "film", …).
    static QString symbol(const QString& fileName);

    void setFiles(const QList<AndroidFile>& files);
    const QList<AndroidFile>& files() const { return m_files; }
    const AndroidFile& file(int row) const { return m_files[row]; }
    // The row of the entry with the name, or -1.
    int rowOf(const QString& name) const { return m_rows.value(name, -1); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QIcon iconFor(const AndroidFile& file) const;

    QList<AndroidFile> m_files;
    QHash<QString, int> m_rows;
    mutable QHash<QString, QIcon> m_icons; // tinted once per symbol
};
