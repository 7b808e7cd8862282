#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class CleanListView;
class DevCommands;
class FolderChips;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class Prefs;
class ScanModel;

// The developer clean-up page: the review list over the developer folders chosen in
// the folder chips, and the Homebrew and Docker clean-up commands of the tools
// installed here. The commands delete by themselves, so each runs only after a
// confirmation that names it.
class DevCleanView : public QWidget {
    Q_OBJECT
public:
    // A command awaiting confirmation.
    struct Command {
        QString path;
        QStringList args;
        QString description;
    };

    DevCleanView(ScanModel& model, Prefs& prefs, DevCommands& cmds, QWidget* parent = nullptr);

    CleanListView& list() const { return *m_list; }
    FolderChips& chips() const { return *m_chips; }
    const std::optional<Command>& pending() const { return m_confirm; }

    static Command brewCleanup(const QString& path);
    static Command dockerPrune(const QString& path);

public slots:
    // Binds the scanner to the current folders, scans, and refreshes the tools' figures.
    void scan();
    // Asks to confirm a command; the dialog's "执行" runs it.
    void confirm(const Command& command);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeChip(const QString& name, QLabel** detail, QPushButton** button);
    void render();

    ScanModel& m_model;
    Prefs& m_prefs;
    DevCommands& m_cmds;
    FolderChips* m_chips;
    CleanListView* m_list;
    QWidget* m_brewChip;
    QLabel* m_brewDetail;
    QPushButton* m_brewButton;
    QWidget* m_dockerChip;
    QLabel* m_dockerDetail;
    QPushButton* m_dockerButton;
    QProgressBar* m_running;
    QLabel* m_output;
    QLabel* m_failure;
    std::optional<Command> m_confirm;
    QPointer<QMessageBox> m_dialog;
};
