#include "ClipboardListModel.h"

#include "ClipboardHistory.h"
#include "Localization.h"
#include "MainThread.h"
#include "Pools.h"
#include "RelativeDate.h"

#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace {

// Pictures are drawn at up to twice their size in points, for sharp screens.
constexpr int thumbnailScale = 2;

QImage readThumbnail(const QString& path)
{
    QImageReader reader(path, "PNG");
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    const QSize box = ClipboardListModel::thumbnailSize * thumbnailScale;
    return image.size().boundedTo(box) == image.size()
        ? image
        : image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

ClipboardListModel::ClipboardListModel(ClipboardHistory& history, QObject* parent, Clock clock)
    : QAbstractListModel(parent)
    , m_history(history)
    , m_clock(std::move(clock))
{
    connect(&m_history, &ClipboardHistory::itemsChanged, this, &ClipboardListModel::refresh);
    refresh();
}

QList<ClipItem> ClipboardListModel::filtered(const QList<ClipItem>& items, const QString& query)
{
    QList<ClipItem> rows;
    for (const ClipItem& item : items) {
        if (query.isEmpty() || item.preview().contains(query, Qt::CaseInsensitive))
            rows.append(item);
    }
    std::stable_partition(rows.begin(), rows.end(), [](const ClipItem& i) { return i.pinned; });
    return rows;
}

void ClipboardListModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    refresh();
}

void ClipboardListModel::refresh()
{
    QList<ClipItem> rows = filtered(m_history.items(), m_query);
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ClipboardListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ClipboardListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ClipItem& item = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole: return item.preview(ClipItem::rowPreviewChars);
    case DetailRole: return detail(item);
    case PinnedRole: return item.pinned;
    case KindRole: return int(item.kind);
    case ThumbnailRole: return thumbnail(item);
    default: return {};
    }
}

QString ClipboardListModel::detail(const ClipItem& item) const
{
    QString text = item.source.value_or(QString()) + QStringLiteral(" · ") + RelativeDate::text(item.date, m_clock());
    if (item.cut && item.kind == ClipItem::Kind::files)
        text += QStringLiteral(" · ") + L("只保留了前 {0} 个文件", Count(item.paths().size()));
    else if (item.cut)
        text += QStringLiteral(" · ") + L("只保留了前 1 MB");
    return text;
}

QImage ClipboardListModel::thumbnail(const ClipItem& item) const
{
    const QString path = m_history.imagePath(item);
    if (path.isEmpty())
        return {};
    const auto found = m_thumbnails.constFind(path);
    if (found != m_thumbnails.cend())
        return *found;
    requestThumbnail(path);
    return {};
}

void ClipboardListModel::requestThumbnail(const QString& path) const
{
    if (m_loading.contains(path))
        return;
    m_loading.insert(path);
    const QPointer<ClipboardListModel> self(const_cast<ClipboardListModel*>(this));
    Pools::tasks().start([self, path] {
        QImage image = readThumbnail(path);
        MainThread::post(self, [path, image = std::move(image)](ClipboardListModel* model) {
            model->m_loading.remove(path);
            model->m_thumbnails.insert(path, image);
            for (int row = 0; row < model->m_rows.size(); ++row) {
                if (model->m_history.imagePath(model->m_rows[row]) == path)
                    emit model->dataChanged(model->index(row), model->index(row));
            }
        });
    });
}
