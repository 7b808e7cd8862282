#pragma once

#include "DiskAnalyzer.h"

#include <QAbstractListModel>

#include <optional>

// One of the analyser's two lists for a list view: the current folder's entries
// or the largest files. A size that arrives repaints its row alone.
class DiskListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Source { entries, bigFiles };
    enum Role { PathRole = Qt::UserRole + 1, SizeRole, IsDirRole };

    DiskListModel(DiskAnalyzer& analyzer, Source source, QObject* parent = nullptr);

    // The row's item, its path made now (for a row acted on); absent past the end.
    std::optional<DiskAnalyzer::Entry> entry(int row) const;
    // The largest size known in the list, 0 before any; the scale of the size bars.
    qint64 largest() const { return m_largest; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // The name (display), the path, the size (absent while unknown) and isDir.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::optional<qint64> sizeOf(int row) const;
    void measureLargest();

    DiskAnalyzer& m_analyzer;
    Source m_source;
    qint64 m_largest = 0;
};
