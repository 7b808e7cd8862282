#pragma once

#include "Page.h"

#include <QWidget>

class AppState;
class QVBoxLayout;

// The detail area of the main window: shows exactly one page, the one AppState
// names. A page's view is built afresh whenever the page changes (view-local state
// starts over); choosing the page already shown rebuilds nothing.
class PageRouter : public QWidget {
    Q_OBJECT
public:
    explicit PageRouter(AppState& state, QWidget* parent = nullptr);

    Page shownPage() const { return m_shown; }
    QWidget* currentView() const { return m_view; }

    // The view the router builds for a page: a registered one, the home dashboard,
    // or a placeholder.
    static QWidget* makeView(Page page, AppState& state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void show(Page page);

    AppState& m_state;
    QVBoxLayout* m_layout;
    QWidget* m_view = nullptr;
    Page m_shown = Page::home;
};
