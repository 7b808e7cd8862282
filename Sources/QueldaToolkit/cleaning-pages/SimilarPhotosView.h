#pragma once

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class CleanListView;
class FolderChips;
class PhotoGroupList;
class PhotoLibrarySimilar;
class Prefs;
class QComboBox;
class QLabel;

class QPushButton;
class QStackedWidget;
class ScanModel;
class SegmentedPicker;

// The similar-photos page. Two sources, chosen with a segmented control and kept
// across launches ("similarMode"): images in the chosen folders, reviewed and moved
// to the Trash through the review list; or the photo library, reviewed as groups of
// tiles and moved to its recently-deleted album. In both the similarity level
// ("similarLevel") decides how alike pictures must be; it applies to the next scan.
class SimilarPhotosView : public QWidget {
    Q_OBJECT
public:
    static constexpr int folderMode = 0;
    static constexpr int libraryMode = 1;
    static constexpr double defaultLevel = 0.45;

    SimilarPhotosView(ScanModel& model, Prefs& prefs, PhotoLibrarySimilar& lib, QWidget* parent = nullptr);

    // The stored settings, each with its default when absent or not a number.
    static int storedMode();
    static double storedLevel();

    int mode() const { return m_mode; }
    double level() const { return m_level; }
    void setMode(int mode);
    void setLevel(double level);

    CleanListView& folderList() const { return *m_folderList; }
    // The deletion question of the library mode, while it is open.
    QMessageBox* deletionAlert() const { return m_alert; }
    QString deletionMessage() const;

public slots:
    // Folder mode: binds the scanner to the folders and level of now, then scans.
    void scanFolders();
    // Library mode: searches the library at the current level.
    void scanLibrary();
    // Library mode: asks before moving the selected photos to the recently deleted album.
    void confirmDeletion();

private:
    QWidget* modeControls(QWidget* parent);
    QWidget* buildLibraryPage();
    void updateLibrary();
    void syncControls();

    ScanModel& m_model;
    Prefs& m_prefs;
    PhotoLibrarySimilar& m_lib;
    int m_mode;
    double m_level;

    QStackedWidget* m_pages = nullptr;
    CleanListView* m_folderList = nullptr;
    QList<SegmentedPicker*> m_modePickers;
    QList<QComboBox*> m_levelPickers;
    QPushButton* m_libraryScan = nullptr;
    QLabel* m_libraryMessage = nullptr;
    QStackedWidget* m_libraryContent = nullptr;
    QLabel* m_libraryProgress = nullptr;
    PhotoGroupList* m_groups = nullptr;
    QLabel* m_emptyOverlay = nullptr;
    QLabel* m_selectedCount = nullptr;
    QPushButton* m_delete = nullptr;
    QPointer<QMessageBox> m_alert;
};
