#pragma once

#include <QStyledItemDelegate>

// Paints a clipboard row: the entry's picture or a symbol of its kind, its preview
// over a detail line (source and relative date), and a pin for pinned entries.
class ClipboardRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Previews take at most `previewLines` lines: 2 in the panel, 3 on the page.
    // Rows wrap their previews at the width of `viewport`.
    ClipboardRowDelegate(int previewLines, QWidget* viewport, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Layout {
        QRect icon;
        QRect preview;
        QRect detail;
        QRect pin;
    };
    Layout layout(const QRect& rect, const QModelIndex& index) const;

    int m_previewLines;
    QWidget* m_viewport;
};
