#pragma once

#include "Easing.h"
#include "LaunchGrid.h"

#include <QWidget>

class Launchpad;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVariantAnimation;
class PageDots;
class ZoomEffect;

// The launcher window's content: dark backdrop, search field, category chips, the
// paged grid or its empty text, and the page dots. It works out the grid geometry
// from its size and the icon-size and category settings, and hands the column
// count and page capacity to the model. It opens and closes with the model's
// `visible`: the content zooms in from 108 % and fades in over 0.18 s (ease-out),
// and reverses over 0.12 s (ease-in). A chip's press changes the category inside
// an ease-out of 0.15 s: the mark passes to the chip and the grid's cells move.
class LaunchpadView : public QWidget {
    Q_OBJECT
public:
    LaunchpadView(Launchpad& lp, LaunchActions actions, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    LaunchGrid* grid() const { return m_grid; }
    // Whether the window blends with what lies below (a compositor runs).
    void setTranslucent(bool translucent);

    // How far the opening has come: the content's scale (1.08 closed, 1 open) and
    // its opacity (0 closed, 1 open), and the animation that moves them.
    double contentScale() const;
    double contentOpacity() const;
    QVariantAnimation* revealAnimation() const { return m_revealAnimation; }
    // How far each chip is marked as chosen (1 chosen, 0 not; "全部" under no
    // category), and the animation that moves the mark when a chip is pressed.
    double chipMark(const std::optional<QString>& category) const;
    QVariantAnimation* chipAnimation() const { return m_chipMarks->animation(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void refresh();
    void rebuildChips();
    void addChip(const QString& title, const std::optional<QString>& category);
    void pressChip(const std::optional<QString>& category);
    void setReveal(double reveal);
    // Shows why the last application did not open, above the search field.
    void showOpenError();

    Launchpad& m_lp;
    LaunchActions m_actions;
    QWidget* m_column = nullptr;
    ZoomEffect* m_zoom = nullptr;
    QVariantAnimation* m_revealAnimation = nullptr;
    double m_reveal = 0;
    QLineEdit* m_search = nullptr;
    QToolButton* m_clear = nullptr;
    QWidget* m_chips = nullptr;
    QHBoxLayout* m_chipRow = nullptr;
    QWidget* m_chipSpace = nullptr;
    LaunchGrid* m_grid = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_openError = nullptr;
    PageDots* m_dots = nullptr;
    bool m_translucent = false;
    int m_perPage = -1;
    QStringList m_chipTitles;
    Easing::Levels* m_chipMarks = nullptr;
};
