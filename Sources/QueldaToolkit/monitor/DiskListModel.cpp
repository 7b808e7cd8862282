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
            for (int row = first; row <= last && row < rowCount(); ++row)
                m_largest = std::max(m_largest, sizeOf(row).value_or(0));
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

std::optional<qint64> DiskListModel::sizeOf(int row) const
{
    return m_source == Source::entries ? m_analyzer.entries().sizeOf(row) : m_analyzer.bigFiles()[row].size;
}

void DiskListModel::measureLargest()
{
    m_largest = 0;
    for (int row = 0; row < rowCount(); ++row)
        m_largest = std::max(m_largest, sizeOf(row).value_or(0));
}

std::optional<DiskAnalyzer::Entry> DiskListModel::entry(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    return m_source == Source::entries ? m_analyzer.entries().at(row) : m_analyzer.bigFiles()[row];
}

int DiskListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_source == Source::entries ? m_analyzer.entries().size() : m_analyzer.bigFiles().size());
}

QVariant DiskListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row >= rowCount())
        return {};
    // A row of the folder's listing makes only what is asked of it: the name to
    // show it, the path only for a row acted on or painted with its path.
    if (m_source == Source::entries) {
        const DiskAnalyzer::Listing& list = m_analyzer.entries();
        switch (role) {
        case Qt::DisplayRole: return list.name(row);
        case PathRole: return list.path(row);
        case SizeRole: return list.sizeOf(row) ? QVariant(*list.sizeOf(row)) : QVariant();
        case IsDirRole: return list.isDir(row);
        default: return {};
        }
    }
    const DiskAnalyzer::Entry& e = m_analyzer.bigFiles()[row];
    switch (role) {
    case Qt::DisplayRole: return e.name();
    case PathRole: return e.url;
    case SizeRole: return e.size ? QVariant(*e.size) : QVariant();
    case IsDirRole: return e.isDir;
    default: return {};
    }
}
