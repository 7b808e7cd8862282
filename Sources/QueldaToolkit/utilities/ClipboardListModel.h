#pragma once

#include "ClipItem.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QSet>

#include <functional>

class ClipboardHistory;

// The rows of a clipboard list: the history's entries whose preview holds the
// search text (any case), pinned ones first, each group newest first. Follows the
// history live. Pictures of image entries are read off the main thread and shown
// once they are in; an entry whose picture cannot be read shows as text.
class ClipboardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { DetailRole = Qt::UserRole + 1, PinnedRole, KindRole, ThumbnailRole };
    using Clock = std::function<QDateTime()>;

    // The largest picture a row shows, in points.
    static constexpr QSize thumbnailSize{60, 40};

    explicit ClipboardListModel(ClipboardHistory& history, QObject* parent = nullptr,
                                Clock clock = &QDateTime::currentDateTimeUtc);

    // The entries shown for a search text, in the order shown.
    static QList<ClipItem> filtered(const QList<ClipItem>& items, const QString& query);

    QString query() const { return m_query; }
    void setQuery(const QString& query);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const ClipItem& entry(int row) const { return m_rows.at(row); }
    const QList<ClipItem>& rows() const { return m_rows; }

    // The line under the preview: the source, " · ", the date relative to now.
    QString detail(const ClipItem& item) const;
    // The picture of an image entry scaled to fit the row; null until it is read, or
    // when it cannot be.
    QImage thumbnail(const ClipItem& item) const;

private:
    void refresh();
    void requestThumbnail(const QString& path) const;

    ClipboardHistory& m_history;
    Clock m_clock;
    QString m_query;
    QList<ClipItem> m_rows;
    mutable QHash<QString, QImage> m_thumbnails; // by path; null when it could not be read
    mutable QSet<QString> m_loading;
};
