#pragma once

#include "HomeCards.h"
#include "RoundedBox.h"

class ClampedLabel;
class ProgressLine;
class QLabel;

// One status card of the home dashboard: a tinted symbol and title, the large
// figure, an optional progress bar and a detail line. Pressing it opens its page.
class HomeStat : public RoundedBox {
    Q_OBJECT
public:
    explicit HomeStat(QWidget* parent = nullptr);

    void setCard(const HomeCard& card);
    const HomeCard& card() const { return m_card; }
    bool hasProgress() const;

private:
    HomeCard m_card{};
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_value;
    ProgressLine* m_progress;
    ClampedLabel* m_detail;
};
