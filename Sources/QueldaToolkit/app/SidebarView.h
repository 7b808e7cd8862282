#pragma once

#include "Page.h"

#include <QWidget>

class AppState;
struct PageGroup;
class PreferenceDomain;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class SidebarButton;

// The navigation column: a search field, the home entry, the five collapsible
// groups, and feedback and settings below a divider. While the search field holds
// text the column lists the matching pages instead. It also records every change
// of the current page in the recent-page list.
//
// For the keyboard the rows are one list: Tab reaches them at one row (the current
// page's, or the row last moved to), the arrow keys move between rows, Home and End
// to the first and last, Return or Space presses the row, and Down in the search
// field enters the list.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(AppState& state, QWidget* parent = nullptr);

    QString query() const;
    void setQuery(const QString& query);
    // The pages whose rows are shown now, top to bottom.
    QList<Page> visiblePages() const;
    SidebarButton* button(Page page) const;
    // Presses a group's heading.
    void toggleGroup(const QString& groupId);

    // The row Tab reaches in the list.
    QWidget* entryRow() const { return m_entry; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void styleScrollBar();
    void rebuild();
    bool moveSelection();
    void addGroup(QVBoxLayout* layout, const PageGroup& group, const QSet<QString>& collapsed);
    void addButton(QVBoxLayout* layout, Page page);
    void select(Page page);
    void revealSelection();
    void ensureSelectionVisible();
    void remember(Page page);
    void addRow(QWidget* row);
    void setEntry(QWidget* row);
    void focusRow(QWidget* row);

    AppState& m_state;
    PreferenceDomain& m_defaults;
    QLineEdit* m_search;
    QToolButton* m_clear;
    QWidget* m_list = nullptr;
    class QScrollArea* m_scroll = nullptr;
    QList<SidebarButton*> m_buttons;
    // Headings and page rows, top to bottom.
    QList<QWidget*> m_rows;
    QWidget* m_entry = nullptr;
    // A page was chosen and the person has not scrolled the list since: its row
    // is kept wholly in view while the rows settle.
    bool m_revealing = false;
    bool m_revealQueued = false;
};
