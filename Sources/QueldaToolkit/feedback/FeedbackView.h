#pragma once

#include "FeedbackSender.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SegmentedPicker;

// The page "反馈与建议": category, text, up to three screenshots (open panel,
// clipboard or drop), an optional contact, the diagnostics summary to send along,
// and the send button; a second card offers the web feedback page and the
// diagnostics archive. The form starts afresh each time the page is created; the
// sender's progress and last outcome outlive it.
class FeedbackView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxImages = 3;

    explicit FeedbackView(QWidget* parent = nullptr);

    FeedbackSender::Kind kind() const { return m_kind; }
    void setKind(FeedbackSender::Kind kind);
    const QList<QImage>& images() const { return m_images; }

    // Appends a picture while fewer than three are attached; false otherwise.
    bool addImage(const QImage& image);
    void removeImage(int index);
    // The open panel's choice: files in order, unreadable ones skipped, none past the third.
    void addImageFiles(const QStringList& paths);
    // Loads each local file on a worker and attaches what loads, re-checking the
    // count on the main thread.
    void addDroppedFiles(const QStringList& paths);
    // Attaches the clipboard's picture, when it holds one.
    void pasteImage();

    // The open panel itself; tests replace it.
    void setFileChooser(std::function<QStringList(QWidget*)> chooser) { m_chooseFiles = std::move(chooser); }

    // The send button's rule: not while sending, and only with at least five
    // characters once white space at both ends is removed.
    bool canSend() const;
    void send();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void pickImages();
    void rebuildPictures();
    void updateSendState();
    void updateResult();
    void updateDiagnostics();

    FeedbackSender& m_sender;
    FeedbackSender::Kind m_kind = FeedbackSender::Kind::Bug;
    bool m_showDiagnostics = false;
    QList<QImage> m_images;
    std::function<QStringList(QWidget*)> m_chooseFiles;

    SegmentedPicker* m_kinds = nullptr;
    QPlainTextEdit* m_content = nullptr;
    QWidget* m_pictureRow = nullptr;
    QHBoxLayout* m_pictures = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_pasteButton = nullptr;
    QLineEdit* m_contact = nullptr;
    QCheckBox* m_includeDiagnostics = nullptr;
    QPushButton* m_diagnosticsToggle = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_sendButton = nullptr;
    QLabel* m_resultIcon = nullptr;
    QLabel* m_resultText = nullptr;
};
