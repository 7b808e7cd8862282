#pragma once

#include "Page.h"

#include <QWidget>

// What the router shows for a page whose view is not part of this build: the
// page's title and description, and nothing else.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(Page page, QWidget* parent = nullptr);
    Page page() const { return m_page; }

private:
    Page m_page;
};
