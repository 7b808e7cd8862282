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

protected:
    void changeEvent(QEvent* event) override;

private:
    void styleScrollBar();
    void rebuild();
    bool moveSelection();
    void addGroup(QVBoxLayout* layout, const PageGroup& group, const QSet<QString>& collapsed);
    void addButton(QVBoxLayout* layout, Page page);
    void select(Page page);
    void revealSelection();
    void remember(Page page);

    AppState& m_state;
    PreferenceDomain& m_defaults;
    QLineEdit* m_search;
    QToolButton* m_clear;
    QWidget* m_list = nullptr;
    class QScrollArea* m_scroll = nullptr;
    QList<SidebarButton*> m_buttons;
};
