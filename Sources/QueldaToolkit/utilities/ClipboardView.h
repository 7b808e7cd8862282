#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class ClipboardHistory;
class ClipboardList;
class QLabel;
class QPushButton;
class Switch;

// The clipboard page: the switch that starts and stops recording, the button that
// clears the unpinned entries after a confirmation, a line saying when the history
// could not be saved, and the full list, where picking an entry only copies it.
class ClipboardView : public QWidget {
    Q_OBJECT
public:
    // The page over the shared history.
    ClipboardView();
    explicit ClipboardView(ClipboardHistory& history, QWidget* parent = nullptr);

    Switch* enabledSwitch() const { return m_switch; }
    QPushButton* clearButton() const { return m_clear; }
    QLabel* saveErrorLine() const { return m_saveError; }
    ClipboardList* list() const { return m_list; }
    // The open clear confirmation, if any.
    QMessageBox* confirmation() const { return m_confirm; }

private:
    void confirmClear();
    void syncSwitch();
    void syncClearButton();
    void syncSaveError();

    ClipboardHistory& m_history;
    Switch* m_switch;
    QPushButton* m_clear;
    QLabel* m_saveError;
    ClipboardList* m_list;
    QPointer<QMessageBox> m_confirm;
};
