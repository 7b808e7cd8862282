#pragma once

#include "HomeCards.h"
#include "RoundedBox.h"

class LiveText;
class ProgressLine;
class QLabel;

// One status card of the home dashboard: a tinted symbol and title, the large
// figure, an optional progress bar and a detail line. Pressing it opens its page.
// The figures change every few seconds while the card sits idle on screen, so a
// new card touches only the parts that differ, and the figure and detail lines
// repaint themselves without laying out the page.
class HomeStat : public RoundedBox {
    Q_OBJECT
public:
    explicit HomeStat(QWidget* parent = nullptr);

    void setCard(const HomeCard& card);
    const HomeCard& card() const { return m_card; }
    bool hasProgress() const;
    // The figure and the detail line as shown.
    QString valueShown() const;
    QString detailShown() const;

private:
    HomeCard m_card{};
    bool m_hasCard = false;
    QLabel* m_icon;
    QLabel* m_title;
    LiveText* m_value;
    ProgressLine* m_progress;
    LiveText* m_detail;
};
