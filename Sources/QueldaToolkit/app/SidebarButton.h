#pragma once

#include "Page.h"
#include "WrappedText.h"

#include <QAbstractButton>

// One page row of the sidebar: the page's symbol and localised title, white on the
// accent colour when selected, the primary colour on a clear background otherwise.
// A title longer than the row (a translation, a large font) wraps onto further
// lines and the row grows; it is never cut. The whole row takes the click.
class SidebarButton : public QAbstractButton {
    Q_OBJECT
public:
    SidebarButton(Page page, bool selected, QWidget* parent = nullptr);

    Page page() const { return m_page; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    // The title as drawn in a row of the given width, line by line.
    QStringList lines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Page m_page;
    bool m_selected;
    mutable WrappedText::LineCache m_lines;
};
