#pragma once

#include "Page.h"
#include "RoundedBox.h"

// One page tile of the home dashboard: the page's symbol on a tinted square, its
// title and a two-line description. Pressing it opens the page.
class ToolTile : public RoundedBox {
    Q_OBJECT
public:
    explicit ToolTile(Page page, QWidget* parent = nullptr);
    Page page() const { return m_page; }

private:
    Page m_page;
};
