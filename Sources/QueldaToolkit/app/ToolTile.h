#pragma once

#include "Page.h"
#include "RoundedBox.h"

class ClampedLabel;
class QLabel;

// One page tile of the home dashboard: the page's symbol on a tinted square, its
// title and its description. Longer translations wrap and the tile grows with
// them. Pressing it opens the page.
class ToolTile : public RoundedBox {
    Q_OBJECT
public:
    explicit ToolTile(Page page, QWidget* parent = nullptr);
    Page page() const { return m_page; }
    QLabel* title() const { return m_title; }
    ClampedLabel* blurb() const { return m_blurb; }

private:
    Page m_page;
    QLabel* m_title = nullptr;
    ClampedLabel* m_blurb = nullptr;
};
