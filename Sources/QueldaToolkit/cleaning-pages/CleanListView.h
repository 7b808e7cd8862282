#pragma once

#include "ItemRow.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CleanListDelegate;
class CleanListModel;
class CleanTree;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class ScanModel;
class Thumb;

// The review page shared by every scan-and-clean page: the scan button and its
// progress, the results grouped by their group title, the selection buttons and
// totals, the confirmation before moving to the Trash, the result line, the alert
// listing what could not be removed, and the Full Disk Access banner. It never
// scans or deletes by itself; it shows the model's state, edits its selection and
// calls its operations. Main thread only.
class CleanListView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString subtitle;
        QString actionTitle;
        std::optional<QString> dateCaption;
        bool thumbnails = false;
        QWidget* header = nullptr;    // taken over by the view
        std::function<void()> onScan; // replaces the model's own scan when set
    };

    CleanListView(ScanModel& model, Options options, QWidget* parent = nullptr);
    ~CleanListView() override;

    ScanModel& model() const { return m_model; }
    bool hasFullDiskAccess() const { return m_hasFDA; }

    // The texts of the two dialogs as they would be shown now.
    QString confirmMessage() const;
    QString failureText() const;

    // The scan button's action: the page's scan when it gave one, else the model's.
    void startScan();
    // Opens the confirmation; the dialog's destructive button moves the selection.
    void confirmTrash();

public slots:
    // Reads the Full Disk Access state again (also done whenever the application
    // becomes active, so granting it in the settings hides the banner).
    void refreshFullDiskAccess();

private:
    QWidget* buildHeader();
    QWidget* buildBanner();
    QWidget* buildContent();
    QWidget* buildFooter();
    void updateState();
    void updateProgress();
    void updateFooter();
    void updateMessage();
    void showFailures();
    static void openFullDiskAccessSettings();

    ScanModel& m_model;
    Options m_options;
    bool m_hasFDA;

    Thumb* m_thumb;
    CleanListModel* m_listModel;
    CleanListDelegate* m_delegate = nullptr;

    QPushButton* m_scanButton = nullptr;
    QWidget* m_banner = nullptr;
    QStackedWidget* m_content = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_placeholderIcon = nullptr;
    QLabel* m_placeholderText = nullptr;
    CleanTree* m_list = nullptr;
    QLabel* m_totals = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_selectNone = nullptr;
    QWidget* m_message = nullptr;
    QLabel* m_messageText = nullptr;
    QProgressBar* m_working = nullptr;
    QLabel* m_selectedLabel = nullptr;
    QPushButton* m_action = nullptr;
    QPointer<QMessageBox> m_confirm;
    QPointer<QMessageBox> m_alert;
};
