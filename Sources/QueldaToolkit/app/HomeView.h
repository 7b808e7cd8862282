#pragma once

#include "Page.h"

#include <QWidget>

class AppState;
class HomeSource;
class HomeStat;
class QHBoxLayout;
class QVBoxLayout;
class ToolTile;

// The home dashboard: four live status cards, the recently visited pages, and one
// tile per page of every sidebar group. Every card, chip and tile opens its page.
// Each time it is shown it starts the system monitor and asks for a fresh junk
// figure (which does nothing within 600 seconds of the last one).
class HomeView : public QWidget {
    Q_OBJECT
public:
    // Without a source the dashboard reads the shared monitors.
    explicit HomeView(AppState& state, HomeSource* source = nullptr, QWidget* parent = nullptr);

    QList<HomeStat*> stats() const { return m_stats; }
    // The pages of the recent chips shown now.
    QList<Page> recentShown() const { return m_recentShown; }
    QList<ToolTile*> tiles() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateCards();
    void updateRecent();

    AppState& m_state;
    HomeSource* m_source;
    QList<HomeStat*> m_stats;
    QWidget* m_recentBlock;
    QWidget* m_recentRow; // the chips, as many as fit
    QList<Page> m_recentShown;
};
