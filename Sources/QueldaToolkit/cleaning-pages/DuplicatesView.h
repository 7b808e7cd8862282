#pragma once

#include <QWidget>

class CleanListView;
class FolderChips;
class Prefs;
class ScanModel;
class SegmentedPicker;

// The duplicate-files page: folder chips and a minimum size above the review list;
// each scan compares the files of the folders listed then.
class DuplicatesView : public QWidget {
    Q_OBJECT
public:
    DuplicatesView(ScanModel& model, Prefs& prefs, QWidget* parent = nullptr);

    CleanListView& list() const { return *m_list; }
    FolderChips& chips() const { return *m_chips; }

public slots:
    // Binds the scanner to the current folders and minimum size, then scans.
    void scan();

private:
    ScanModel& m_model;
    Prefs& m_prefs;
    FolderChips* m_chips;
    SegmentedPicker* m_picker;
    CleanListView* m_list;
};
