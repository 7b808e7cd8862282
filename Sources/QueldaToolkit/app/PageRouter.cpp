/*
 * Keeps one page view filling the widget and swaps it when the application state reports another
 * page. The constructor builds the first view itself; later ones come through show, and both use
 * makeView.
 */
#include "PageRouter.h"

#include "AppState.h"
#include "HomeView.h"
#include "PageRegistry.h"
#include "PlaceholderPage.h"
#include "Style.h"

#include <QPainter>
#include <QVBoxLayout>

PageRouter::PageRouter(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(&m_state, &AppState::pageChanged, this, [this] { show(m_state.page()); });
    m_shown = m_state.page();
    m_view = makeView(m_shown, m_state);
    m_layout->addWidget(m_view);
}

QWidget* PageRouter::makeView(Page page, AppState& state)
{
    // A registered view wins, even for the home page.
    if (QWidget* registered = PageRegistry::make(page))
        return registered;
    if (page == Page::home)
        return new HomeView(state);
    return new PlaceholderPage(page);
}

void PageRouter::show(Page page)
{
    if (page == m_shown && m_view)
        return;
    m_shown = page;
    QWidget* next = makeView(page, m_state);
    if (m_view) {
        m_layout->removeWidget(m_view);
        m_view->hide();
        // Deletion waits for the event loop, since the page change may come from a widget inside
        // the old view.
        m_view->deleteLater();
    }
    m_view = next;
    m_layout->addWidget(m_view);
}

void PageRouter::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Style::windowBackground(palette()));
}
