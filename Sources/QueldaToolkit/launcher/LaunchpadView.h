#pragma once

#include "LaunchGrid.h"

#include <QWidget>

class Launchpad;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class PageDots;

// The launcher window's content: dark backdrop, search field, category chips, the
// paged grid or its empty text, and the page dots. It works out the grid geometry
// from its size and the icon-size and category settings, and hands the column
// count and page capacity to the model.
class LaunchpadView : public QWidget {
    Q_OBJECT
public:
    LaunchpadView(Launchpad& lp, LaunchActions actions, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    LaunchGrid* grid() const { return m_grid; }
    // Whether the window blends with what lies below (a compositor runs).
    void setTranslucent(bool translucent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void refresh();
    void rebuildChips();

    Launchpad& m_lp;
    LaunchActions m_actions;
    QLineEdit* m_search = nullptr;
    QToolButton* m_clear = nullptr;
    QWidget* m_chips = nullptr;
    QHBoxLayout* m_chipRow = nullptr;
    QWidget* m_chipSpace = nullptr;
    LaunchGrid* m_grid = nullptr;
    QLabel* m_empty = nullptr;
    PageDots* m_dots = nullptr;
    bool m_translucent = false;
    int m_perPage = -1;
    QStringList m_chipTitles;
    std::optional<QString> m_chipCategory;
};
