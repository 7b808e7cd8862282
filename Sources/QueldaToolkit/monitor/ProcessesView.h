#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class CellTableModel;
class ProcessMonitor;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QModelIndex;
class QStackedWidget;
class QTreeView;
class SegmentedPicker;

// The processes page: the model's processes, listening ports and traffic per
// application on three tabs, a search over all three, the processor or memory
// sort, and ending one of the user's own processes after a confirmation. While
// the page is on screen the model refreshes every 3 seconds.
class ProcessesView : public QWidget {
    Q_OBJECT
public:
    enum Tab { processesTab = 0, portsTab = 1, trafficTab = 2 };

    struct PendingKill {
        qint32 pid = 0;
        QString name;
        bool force = false;
    };

    explicit ProcessesView(ProcessMonitor& model, QWidget* parent = nullptr);
    ~ProcessesView() override;

    int tab() const { return m_tab; }
    bool sortByMemory() const { return m_sortByMemory; }
    const std::optional<PendingKill>& pendingKill() const { return m_pendingKill; }
    // The rows shown on a tab.
    const CellTableModel& rows(Tab tab) const;

    // The end menu of a row of the processes tab ("结束", "强制结束"); nullptr for a
    // row that offers none. The caller shows (and owns) it.
    QMenu* endMenu(int row);
    // Asks to end a process: opens the confirmation.
    void requestEnd(qint32 pid, const QString& name, bool force);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildList(QTreeView*& view, CellTableModel* rows, QLabel** empty, const QString& emptyText);
    // A caption below a list, saying what its figures are or what it leaves out.
    QLabel* addNote(QWidget* list, const char* name, const QString& text);
    void setTab(int tab);
    void fillProcesses();
    void fillPorts();
    void fillTraffic();
    void updateMessage();
    // The empty list's text: `none` when nothing is listed or no search is typed, else `noMatch`.
    QString filteredOut(bool noneListed, const QString& none, const QString& noMatch) const;
    void actionClicked(Tab tab, const QModelIndex& index);

    ProcessMonitor& m_model;
    int m_tab = processesTab;
    bool m_sortByMemory = false;
    std::optional<PendingKill> m_pendingKill;
    bool m_appeared = false;

    SegmentedPicker* m_sortPicker = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_message = nullptr;
    QStackedWidget* m_lists = nullptr;
    CellTableModel* m_processRows;
    CellTableModel* m_portRows;
    CellTableModel* m_trafficRows;
    QTreeView* m_processView = nullptr;
    QTreeView* m_portView = nullptr;
    QTreeView* m_trafficView = nullptr;
    QLabel* m_processesEmpty = nullptr;
    QLabel* m_portsEmpty = nullptr;
    QLabel* m_trafficEmpty = nullptr;
    QMessageBox* m_confirm = nullptr;
};
