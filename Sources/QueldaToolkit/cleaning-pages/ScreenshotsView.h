#pragma once

#include <QWidget>

class CleanListView;
class Prefs;
class ScanModel;
class SegmentedPicker;

// The old-screenshots page: an age choice above the review list, with thumbnails.
// Changing the age after a scan scans again at once.
class ScreenshotsView : public QWidget {
    Q_OBJECT
public:
    ScreenshotsView(ScanModel& model, Prefs& prefs, QWidget* parent = nullptr);

    CleanListView& list() const { return *m_list; }

public slots:
    // Binds the scanner to the current age, then scans.
    void scan();

private:
    ScanModel& m_model;
    Prefs& m_prefs;
    SegmentedPicker* m_picker;
    CleanListView* m_list;
};
