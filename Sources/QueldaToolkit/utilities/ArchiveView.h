#pragma once

#include "Extractor.h"
#include "PasswordSheet.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class ArchiveJobRow;
class Card;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The archive page: drop zones that queue extractions and ZIP compressions, the
// ZIP password, the list of jobs, the after-job options and the default-opener
// switch. It holds no archive logic: everything goes through the queue.
class ArchiveView : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveView(Extractor& ex = Extractor::shared(), QWidget* parent = nullptr);
    ~ArchiveView() override;

    // The file picker: archives only, or any files and folders. Returns the chosen
    // paths, or nothing when cancelled.
    using Picker = std::function<QStringList(bool archives)>;
    void setPicker(Picker picker);
    static QStringList pickFiles(bool archives, QWidget* parent);

    // The job whose password sheet is open.
    std::optional<QUuid> askPassword() const { return m_askPassword; }
    PasswordSheet* sheet() const { return m_sheet; }
    // Opens the password sheet for a job (the "输入密码" button).
    void openSheet(const QUuid& id);
    // Sends the sheet's password to the queue and closes the sheet.
    void submitPassword(const QUuid& id);

    QList<ArchiveJobRow*> rows() const;
    bool isDefault() const { return m_isDefault; }
    QLabel* defaultError() const { return m_defaultError; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildPasswordRow();
    Card* buildOptions();
    Card* buildDefaultOpener();
    void syncRows();
    void syncOptions();
    void refreshDefault();
    void changeDefault(bool on);

    Extractor& m_ex;
    Picker m_picker;
    QCheckBox* m_usePassword = nullptr;
    QLineEdit* m_zipPassword = nullptr;
    Card* m_jobsCard = nullptr;
    QVBoxLayout* m_jobRows = nullptr;
    QHash<QUuid, ArchiveJobRow*> m_rows;
    QList<std::pair<QCheckBox*, const char*>> m_options;
    QLabel* m_defaultMark = nullptr;
    QLabel* m_defaultLabel = nullptr;
    QPushButton* m_makeDefault = nullptr;
    QPushButton* m_restoreSystem = nullptr;
    QLabel* m_defaultError = nullptr; // why the last change of the opener failed

    QString m_passwordInput;
    std::optional<QUuid> m_askPassword;
    QPointer<PasswordSheet> m_sheet;
    bool m_isDefault = false;
};
