#pragma once

#include <QWidget>

class CleanListView;
class ScanModel;

// The junk and caches page: the review list over the junk model, whose scanner the
// application state installed.
class JunkView : public QWidget {
    Q_OBJECT
public:
    explicit JunkView(ScanModel& model, QWidget* parent = nullptr);

    CleanListView& list() const { return *m_list; }

private:
    CleanListView* m_list;
};
