#pragma once

#include "CleanItem.h"

#include <QList>
#include <QWidget>

class CleanListView;
class Prefs;
class ScanModel;
class SegmentedPicker;

// The application uninstaller page: the review list over the installed
// applications, kept in the order the user picks (size, name, least recently used).
class AppsView : public QWidget {
    Q_OBJECT
public:
    enum Sort { bySize = 0, byName = 1, leastRecentlyUsed = 2 };

    AppsView(ScanModel& model, Prefs& prefs, QWidget* parent = nullptr);

    CleanListView& list() const { return *m_list; }

    // The items in the order of the sort choice; equal items keep their order.
    static QList<CleanItem> sorted(QList<CleanItem> items, int sort);

public slots:
    // Re-sorts the model's items by the current choice.
    void resort();

private:
    ScanModel& m_model;
    Prefs& m_prefs;
    CleanListView* m_list;
    SegmentedPicker* m_picker;
};
