#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class DiskAnalyzer;
class DiskListModel;
class QHBoxLayout;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTimer;
class Spinner;

// The disk page: the current folder's children with size bars, breadcrumbs and a
// running total, or the largest files under the root; from either list an item is
// shown in the file manager or, after a confirmation, moved to the Trash. All data
// comes from the one analyser, which outlives the page.
class DiskView : public QWidget {
    Q_OBJECT
public:
    enum Mode { byFolder = 0, largestFiles = 1 };

    explicit DiskView(DiskAnalyzer& analyzer, QWidget* parent = nullptr);
    ~DiskView() override;

    int mode() const { return m_mode; }
    void setMode(int mode);
    const std::optional<QString>& pendingTrash() const { return m_pendingTrash; }
    const std::optional<QString>& errorText() const { return m_errorText; }

    // The context menu of a row: "在访达中显示" and "移到废纸篓…". The caller owns it.
    QMenu* rowMenu(const QString& path);
    // Asks to move an item to the Trash: opens the confirmation.
    void requestTrash(const QString& path);
    // Opens the folder chooser whose accept button reads "分析".
    void pickRoot();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildFolderList();
    QWidget* buildBigFileList();
    void setRoot(const QString& folder);
    void enterRow(const QModelIndex& index);
    void showMenu(QListView* list, const QPoint& at);
    void rebuildBreadcrumb();
    void updateTotals();
    void updateBigFileHeader();
    void trashConfirmed(const QString& path);
    void showError();

    DiskAnalyzer& m_analyzer;
    int m_mode = byFolder;
    std::optional<QString> m_pendingTrash;
    std::optional<QString> m_errorText;

    QStackedWidget* m_content = nullptr;
    QWidget* m_breadcrumb = nullptr;
    QHBoxLayout* m_crumbs = nullptr;
    Spinner* m_loadingSpinner = nullptr;
    QLabel* m_loadingText = nullptr;
    QLabel* m_total = nullptr;
    DiskListModel* m_entries = nullptr;
    DiskListModel* m_bigFiles = nullptr;
    QListView* m_folderList = nullptr;
    QListView* m_bigFileList = nullptr;
    QLabel* m_bigEmpty = nullptr;
    QLabel* m_bigIncomplete = nullptr;
    QLabel* m_bigFileText = nullptr;
    Spinner* m_bigSpinner = nullptr;
    QLabel* m_bigProgress = nullptr;
    QPushButton* m_searchButton = nullptr;
    // Repaints the rows' spinners while sizes are missing.
    QTimer* m_frames = nullptr;
};
