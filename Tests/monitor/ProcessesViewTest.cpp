/*
 * Drives the process page as a user would, by choosing tabs, typing a search and clicking buttons,
 * and checks the rows, labels and signals that follow. Canned output for ps, lsof and nettop goes
 * through a ProcessMonitor refresh on the task pool, and the view is built once that work is done.
 * A test therefore prints its first tool output before open(), then finds widgets by object name.
 * Process signals end in a recording function that refuses them, so the failure text can be
 * checked too.
 */
#include "ProcessesView.h"
#include "CellTableModel.h"
#include "FakeProc.h"
#include "FakeRunningApps.h"
#include "FakeTools.h"
#include "Fixture.h"
#include "Pools.h"
#include "ProcessMonitor.h"
#include "SegmentedPicker.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The processes page over a model fed by fake tools, with the signals it sends
// recorded instead of delivered.
struct ProcessesPageFixture {
    Fixture fx;
    Drain drain;
    FakeTools tools{fx};
    QList<std::pair<qint32, int>> signalled;
    // Answering refused makes the page show its failure message after a confirmed end, which the
    // end-menu test reads. The list written to here is declared above the model, so it outlives
    // it.
    ProcessMonitor model{[this](const ProcessIdentity& id, int signal) {
                             signalled.append({id.pid, signal});
                             return ProcessSignal::Outcome::refused;
                         },
                         std::make_shared<FakeRunningApps>()};
    std::unique_ptr<ProcessesView> view;

    // Lists what the tools print and opens the page.
    void open(bool portsOfEveryUser = true)
    {
        model.setPortsOfEveryUser(portsOfEveryUser);
        model.refresh();
        // An idle pool alone is not enough, because it is also idle before a task has started; the
        // process list must have filled too. A test therefore needs at least one process in its ps
        // output.
        waitFor([&] { return Pools::tasks().activeThreadCount() == 0 && !model.processes().isEmpty(); });
        Pools::tasks().waitForDone();
        // Runs what the tasks posted to this thread, so the view starts from a settled model.
        QCoreApplication::processEvents();
        view = std::make_unique<ProcessesView>(model);
        view->resize(900, 600);
    }
    // The view goes first because it still acts on the model as it closes: the tab test sees
    // cycling() turn false after view.reset().
    ~ProcessesPageFixture() { view.reset(); }

    QStringList column(ProcessesView::Tab tab, int column) const
    {
        QStringList texts;
        const CellTableModel& rows = view->rows(tab);
        for (int r = 0; r < rows.rowCount(); ++r)
            texts.append(rows.text(r, column));
        return texts;
    }
    // Gives null when no child has both this type and this object name, so the names are something
    // the page must keep.
    template <typename T>
    T* child(const char* name) const
    {
        return view->findChild<T*>(name);
    }
    // Looks the box up again on each poll, since it may not exist yet, and insists on visibility
    // so that an alert already answered is not taken for the new one. If the wait runs out, the
    // last lookup is returned, null when there is no box.
    QMessageBox* dialog() const
    {
        QMessageBox* box = nullptr;
        waitFor([&] { return (box = child<QMessageBox>("killDialog")) && box->isVisible(); });
        return box;
    }
};

} // namespace

TEST(ProcessesView, ShowsTheTwoHundredLargestByShareOrMemory)
{
    ProcessesPageFixture page;
    QByteArray ps;
    // Share rises with the pid while memory falls, so the two sort orders are opposites: pid 350
    // has 35.0 % and 10 kB, pid 1 has 0.1 % and 3500 kB (3500 / 1024 = 3.42, shown as 3.4 MB). The
    // top 200 are then 350 down to 151 by share, and 1 up to 200 by memory.
    for (int pid = 1; pid <= 350; ++pid)
        ps += QByteArray::number(pid) + " me " + QByteArray::number(pid * 0.1, 'f', 1) + ' '
            + QByteArray::number((351 - pid) * 10) + " /usr/bin/p" + QByteArray::number(pid) + '\n';
    page.tools.print("ps", ps);
    page.open();

    QStringList pids = page.column(ProcessesView::processesTab, 1);
    ASSERT_EQ(pids.size(), 200);
    EXPECT_EQ(pids.first(), "350");
    EXPECT_EQ(pids.last(), "151");
    EXPECT_EQ(page.view->rows(ProcessesView::processesTab).text(0, 3), "35.0%");

    page.child<SegmentedPicker>("sortPicker")->choose(1);
    EXPECT_TRUE(page.view->sortByMemory());
    pids = page.column(ProcessesView::processesTab, 1);
    ASSERT_EQ(pids.size(), 200);
    EXPECT_EQ(pids.first(), "1");
    EXPECT_EQ(pids.last(), "200");
    EXPECT_EQ(page.view->rows(ProcessesView::processesTab).text(0, 4), "3.4 MB");
}

TEST(ProcessesView, SearchFindsPidsAndNames)
{
    ProcessesPageFixture page;
    page.tools.print("ps",
                     "12 me 4.0 10 /bin/a\n512 me 3.0 10 /bin/b\n1203 me 2.0 10 /bin/c\n"
                     "45 me 1.0 10 /opt/My App12/bin/Tool 12\n46 me 9.0 10 /bin/other\n");
    page.open();
    page.child<QLineEdit>("search")->setText("12");
    // 12, 512 and 1203 contain the digits in their pid, 45 only in its name and path. 46 has the
    // largest share but no 12, so it drops out; the others keep their order by share.
    EXPECT_EQ(page.column(ProcessesView::processesTab, 1), QStringList({"12", "512", "1203", "45"}));
    // The name is the path's last component; the whole path is its tooltip.
    EXPECT_EQ(page.view->rows(ProcessesView::processesTab).text(3, 0), "Tool 12");
    EXPECT_TRUE(
        page.view->rows(ProcessesView::processesTab).rows()[3].cells[0].toolTip.contains("/opt/My App12/bin/Tool 12"));
    page.child<QLineEdit>("search")->setText("OTHER");
    EXPECT_EQ(page.column(ProcessesView::processesTab, 1), QStringList({"46"}));
}

TEST(ProcessesView, OnlyTheUsersOwnProcessesOfferTheEndMenu)
{
    ProcessesPageFixture page;
    // 70 is ours by the process table; 71 is not in it (another user's, or gone),
    // whatever name ps printed.
    writeProcess(page.fx, {70, "mine", 0, 0, 1, 0, 0, {}, {}});
    page.tools.print("ps", "70 me 2.0 10 /bin/mine\n71 me 1.0 10 /bin/theirs\n");
    page.tools.print("lsof",
                     "COMMAND PID USER FD TYPE DEVICE SIZE/OFF NODE NAME\n"
                     "mine 70 me 3u IPv4 0x1 0t0 TCP *:8000 (LISTEN)\n"
                     "theirs 71 me 3u IPv4 0x2 0t0 TCP *:9000 (LISTEN)\n");
    page.open();
    const CellTableModel& rows = page.view->rows(ProcessesView::processesTab);
    EXPECT_TRUE(rows.rows()[0].cells[5].toolTip.isEmpty());
    EXPECT_TRUE(rows.rows()[1].cells[5].toolTip.contains("系统或其他用户的进程"));
    // A row that may not be ended gets no menu at all, so callers of endMenu() have to expect
    // null.
    EXPECT_EQ(page.view->endMenu(1), nullptr);
    const CellTableModel& ports = page.view->rows(ProcessesView::portsTab);
    EXPECT_EQ(ports.text(0, 6), "结束");
    EXPECT_EQ(ports.text(1, 6), "");
    EXPECT_EQ(ports.text(0, 4), "PID 70");

    std::unique_ptr<QMenu> menu(page.view->endMenu(0));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "结束");
    EXPECT_EQ(menu->actions()[1]->text(), "强制结束");

    // The forced end: the alert names the process and its button reads "强制结束";
    // cancelling ends nothing.
    menu->actions()[1]->trigger();
    // The alert is answered after trigger() has returned; one that blocked in exec() would keep
    // the test from reaching its buttons.
    QMessageBox* box = page.dialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "结束进程？");
    EXPECT_EQ(box->informativeText(), "“mine”（PID 70）会立即退出，未保存的内容会丢失。");
    EXPECT_EQ(box->findChild<QPushButton*>("endButton")->text(), "强制结束");
    box->findChild<QPushButton*>("cancelButton")->click();
    EXPECT_FALSE(page.view->pendingKill());
    EXPECT_TRUE(page.signalled.isEmpty());

    menu->actions()[0]->trigger();
    box = page.dialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->findChild<QPushButton*>("endButton")->text(), "结束");
    box->findChild<QPushButton*>("endButton")->click();
    EXPECT_FALSE(page.view->pendingKill());
    // Exactly one entry also proves that the cancelled forced end left nothing behind to be sent
    // with this one.
    EXPECT_EQ(page.signalled, (QList<std::pair<qint32, int>>{{70, SIGTERM}}));
    // The refusal shows under the tabs.
    EXPECT_EQ(page.child<QLabel>("message")->text(), "无法结束进程 70：它属于系统或其他用户。");
}

TEST(ProcessesView, TabsPlaceholdersAndEmptyTexts)
{
    ProcessesPageFixture page;
    page.tools.print("ps", "1 root 0.0 10 /sbin/init\n");
    page.tools.print("nettop", ",bytes_in,bytes_out,\nSafari.4242,2048,512,\n");
    page.open();
    // isVisible() is false for children of a window that is not shown, so the visibility checks
    // below depend on this.
    page.view->show();
    EXPECT_TRUE(page.model.cycling());
    auto* search = page.child<QLineEdit>("search");
    auto* sort = page.child<SegmentedPicker>("sortPicker");
    auto* tabs = page.child<SegmentedPicker>("tabPicker");
    EXPECT_EQ(search->placeholderText(), "搜索");
    EXPECT_TRUE(sort->isVisible());
    EXPECT_FALSE(page.child<QLabel>("message")->isVisible());

    tabs->choose(1);
    EXPECT_EQ(search->placeholderText(), "搜索端口或程序");
    EXPECT_FALSE(sort->isVisible());
    // Reports on the first label with this text, and gives false when no label has it. A false
    // result thus means either hidden or worded otherwise.
    auto empty = [&](const char* text) {
        for (QLabel* l : page.view->findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(text))
                return l->isVisible();
        return false;
    };
    EXPECT_TRUE(empty("没有找到监听中的端口"));

    tabs->choose(2);
    EXPECT_EQ(search->placeholderText(), "搜索");
    // Traffic rows may come in after the tab is chosen, hence the wait. Safari.4242 loses its pid
    // suffix, and 2048 bytes become 2.0 KB/s.
    ASSERT_TRUE(waitFor([&] { return page.view->rows(ProcessesView::trafficTab).rowCount() == 1; }));
    EXPECT_EQ(page.view->rows(ProcessesView::trafficTab).text(0, 0), "Safari");
    EXPECT_EQ(page.view->rows(ProcessesView::trafficTab).text(0, 1), "↓ 2.0 KB/s");
    EXPECT_EQ(page.view->rows(ProcessesView::trafficTab).text(0, 2), "↑ 512 B/s");
    EXPECT_TRUE(page.view->rows(ProcessesView::trafficTab).rows()[0].cells[0].icon.isNull());
    EXPECT_FALSE(empty("最近 1 秒没有应用在收发数据"));
    // The search text stays across tabs; a list it empties says so.
    search->setText("zzz");
    EXPECT_TRUE(empty("没有与“zzz”相符的应用"));
    tabs->choose(0);
    EXPECT_EQ(search->text(), "zzz");
    EXPECT_EQ(page.view->rows(ProcessesView::processesTab).rowCount(), 0);
    EXPECT_TRUE(empty("没有与“zzz”相符的进程"));
    search->clear();
    EXPECT_FALSE(empty("没有与“”相符的进程"));

    // A port list the search empties names the search; an empty one says none listen.
    page.tools.print("lsof",
                     "COMMAND PID USER FD TYPE DEVICE SIZE/OFF NODE NAME\n"
                     "nginx 300 me 6u IPv4 0x1 0t0 TCP *:8080 (LISTEN)\n");
    page.model.refresh();
    ASSERT_TRUE(waitFor([&] { return !page.model.ports().isEmpty(); }));
    tabs->choose(1);
    EXPECT_EQ(page.view->rows(ProcessesView::portsTab).rowCount(), page.model.ports().size());
    search->setText("9999");
    EXPECT_TRUE(empty("没有与“9999”相符的端口"));
    EXPECT_FALSE(empty("没有找到监听中的端口"));

    page.view.reset();
    EXPECT_FALSE(page.model.cycling());
}

// Each list says what it leaves out or measures: a plain user's port list holds
// the user's own ports and says so, empty or not; the process list names its
// memory figure, which differs from the monitor's.
TEST(ProcessesView, NotesSayWhatTheListsHold)
{
    // Each setting gets a fresh page, because open() sets the scope before it refreshes. No lsof
    // output is printed, so the port list is empty in both runs and only its wording differs.
    for (const bool every : {false, true}) {
        SCOPED_TRACE(every);
        ProcessesPageFixture page;
        page.tools.print("ps", "1 root 0.0 10 /sbin/init\n");
        page.open(every);
        page.view->show();
        auto* tabs = page.child<SegmentedPicker>("tabPicker");
        EXPECT_TRUE(page.child<QLabel>("processNote")->isVisible());
        EXPECT_TRUE(page.child<QLabel>("processNote")->text().contains("常驻内存（RSS）"));

        tabs->choose(1);
        EXPECT_EQ(page.child<QLabel>("portsNote")->isVisible(), !every);
        EXPECT_EQ(page.view->rows(ProcessesView::portsTab).rowCount(), 0);
        const QString none = every ? "没有找到监听中的端口" : "你自己的程序没有监听中的端口";
        bool shown = false;
        for (QLabel* l : page.view->findChildren<QLabel*>())
            shown = shown || (l->text() == none && l->isVisible());
        EXPECT_TRUE(shown) << none.toStdString();
    }
}
