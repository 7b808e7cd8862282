#pragma once

#include <QWidget>

class CleanListView;
class FolderChips;
class Prefs;
class ScanModel;

// The page for data of removed applications and empty folders: the Dock banner and
// the folder chips above the review list; each scan walks the folders listed then.
class InvalidView : public QWidget {
    Q_OBJECT
public:
    InvalidView(ScanModel& model, Prefs& prefs, QWidget* parent = nullptr);

    CleanListView& list() const { return *m_list; }
    FolderChips& chips() const { return *m_chips; }

public slots:
    // Binds the scanner to the current folders, then scans.
    void scan();

private:
    ScanModel& m_model;
    Prefs& m_prefs;
    FolderChips* m_chips;
    CleanListView* m_list;
};
