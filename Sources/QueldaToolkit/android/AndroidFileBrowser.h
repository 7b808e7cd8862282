#pragma once

#include "AndroidFile.h"

#include <QStringList>
#include <QWidget>

class AndroidFileModel;
class AndroidManager;
class AndroidView;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

// The file tab: a small file manager for the selected phone. A bar to go up, choose
// a shortcut folder, download, delete and upload; the folder's entries with several
// selectable at once; files dropped from the desktop go to the phone (APK files
// alone are installed). The selection belongs to the page, which asks before
// deleting.
class AndroidFileBrowser : public QWidget {
    Q_OBJECT
public:
    AndroidFileBrowser(AndroidManager& manager, AndroidView& page, QWidget* parent = nullptr);

    // The folder menu's text: "内部存储", then the folders below /sdcard joined by " › ".
    static QString displayPath(const QString& path);

    // The menu of a row's right click; the caller owns it.
    QMenu* contextMenu(int row, QWidget* parent);
    // Asks for local files and folders to copy into the current phone folder.
    void pickUpload();
    // Local paths dropped on the list: only APK files → installed; else all copied.
    void dropped(const QStringList& paths);

    QTableView* list() const { return m_list; }
    AndroidFileModel* model() const { return m_model; }

private:
    void showFolder();
    void showFiles();
    void showShortcuts();
    void showSelection();
    void readSelection();
    void open(const AndroidFile& file);

    AndroidManager& m_manager;
    AndroidView& m_page;
    AndroidFileModel* m_model;
    QTableView* m_list;
    QPushButton* m_back;
    QPushButton* m_folder;
    QMenu* m_folderMenu;
    QWidget* m_spinner;
    QPushButton* m_pull;
    QPushButton* m_delete;
    QLabel* m_empty;
    bool m_syncing = false; // the view's selection is being set from the page's
};
