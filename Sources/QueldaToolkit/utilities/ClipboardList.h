#pragma once

#include "ClipItem.h"

#include <QWidget>

#include <functional>

class ClipboardHistory;
class ClipboardListModel;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;

// The searchable list of clipboard entries, compact in the quick-paste panel and
// full on the clipboard page. A click, Return in the search field (the first row)
// or "粘贴" in a row's menu picks an entry; what picking does is the owner's. The
// menu also copies without pasting, pins and deletes. Escape asks the owner to
// close. Main thread only.
class ClipboardList : public QWidget {
    Q_OBJECT
public:
    ClipboardList(ClipboardHistory& history, bool compact, QWidget* parent = nullptr);

    ClipboardListModel& model() const { return *m_model; }
    QLineEdit* searchField() const { return m_search; }
    QListView* view() const { return m_view; }
    // The text over an empty list; empty while rows are shown.
    QString emptyText() const;

    // Picks the entry as a click would.
    void pick(const ClipItem& item);
    // The row's context menu, built for the entry (for the view and for tests).
    QMenu* menuFor(const ClipItem& item, QWidget* parent);

signals:
    void picked(const ClipItem& item);
    void exitRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showMenu(const QPoint& pos);
    void updateEmpty();

    ClipboardHistory& m_history;
    ClipboardListModel* m_model;
    QLineEdit* m_search;
    QListView* m_view;
    QLabel* m_empty;
};
