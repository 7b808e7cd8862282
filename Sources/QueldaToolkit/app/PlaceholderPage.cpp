/*
 * Puts a header with the page's title and blurb at the top and leaves the rest empty.
 */
#include "PlaceholderPage.h"

#include "PageHeader.h"

#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(Page page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new PageHeader(Pages::title(page), Pages::blurb(page), this));
    layout->addStretch(1);
}
