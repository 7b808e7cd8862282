#include "DiskListModel.h"

#include <algorithm>

DiskListModel::DiskListModel(DiskAnalyzer& analyzer, Source source, QObject* parent)
    : QAbstractListModel(parent)
    , m_analyzer(analyzer)
    , m_source(source)
{
    const auto reset = [this] {
        beginResetModel();
        measureLargest();
        endResetModel();
    };
    if (source == Source::entries) {
        connect(&analyzer, &DiskAnalyzer::entriesChanged, this, reset);
        connect(&analyzer, &DiskAnalyzer::entriesSized, this, [this](int first, int last) {
            // Sizes only arrive while a folder is measured, so the scale only grows;
            // a new largest size rescales every bar (the view repaints only the
            // rows it shows).
            const qint64 before = m_largest;
            for (int row = first; row <= last; ++row)
                if (const DiskAnalyzer::Entry* e = entry(row))
                    m_largest = std::max(m_largest, e->size.value_or(0));
            if (m_largest != before)
                emit dataChanged(index(0), index(rowCount() - 1));
            else
                emit dataChanged(index(first), index(last));
        });
    } else {
        connect(&analyzer, &DiskAnalyzer::bigFilesChanged, this, reset);
    }
    measureLargest();
}

const QList<DiskAnalyzer::Entry>& DiskListModel::list() const
{
    return m_source == Source::entries ? m_analyzer.entries() : m_analyzer.bigFiles();
}

void DiskListModel::measureLargest()
{
    m_largest = 0;
    for (const DiskAnalyzer::Entry& e : list())
        m_largest = std::max(m_largest, e.size.value_or(0));
}

const DiskAnalyzer::Entry* DiskListModel::entry(int row) const
{
    return row >= 0 && row < list().size() ? &list()[row] : nullptr;
}

int DiskListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(list().size());
}

QVariant DiskListModel::data(const QModelIndex& index, int role) const
{
    const DiskAnalyzer::Entry* e = index.isValid() ? entry(index.row()) : nullptr;
    if (!e)
        return {};
    switch (role) {
    case Qt::DisplayRole: return e->name();
    case PathRole: return e->url;
    case SizeRole: return e->size ? QVariant(*e->size) : QVariant();
    case IsDirRole: return e->isDir;
    default: return {};
    }
}
