#include "DevCleanView.h"
#include "DevCommands.h"
#include "Fixture.h"
#include "PageTestSupport.h"
#include "Prefs.h"
#include "ScanModel.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using PageTestSupport::child;

namespace {

QMessageBox* openDialog(const QWidget* view)
{
    QMessageBox* box = nullptr;
    waitFor([&] { return (box = child<QMessageBox>(view, "commandDialog")) && box->isVisible(); });
    return box;
}

bool visibleIn(const QWidget* view, const char* name)
{
    const QWidget* w = child<QWidget>(view, name);
    return w && w->isVisibleTo(const_cast<QWidget*>(view));
}

} // namespace

// One test for the whole command section: the tool paths are looked up once per
// process, so the fake tools must be in place at the first look-up.
TEST(DevCleanView, CommandsRunOnlyAfterConfirmationOneAtATimeAndShowTheirFailure)
{
    Fixture fx;
    const QString log = fx.inHome("brew.log");
    fx.fakeTool(
        "/opt/homebrew/bin/brew",
        "if [ \"$2\" = -n ]; then echo 'Removing: x'; echo '==> This operation would free approximately 1.2GB of disk space.'; exit 0; fi\n"
        "echo \"$@\" >> '"
            + log.toUtf8()
            + "'\nsleep 0.3\necho 'Removing old versions'\necho line2\necho line3\necho line4\necho line5\n");
    fx.fakeTool("/usr/local/bin/docker",
                "if [ \"$2\" = df ]; then printf 'TYPE  SIZE\\nImages <b>1GB</b>\\n'; exit 0; fi\n"
                "echo 'pruning' ; echo 'daemon not reachable' >&2; exit 3\n");
    ASSERT_EQ(DevCommands::brewPath(), QString("/opt/homebrew/bin/brew"));
    ASSERT_EQ(DevCommands::dockerPath(), QString("/usr/local/bin/docker"));

    Prefs prefs;
    ScanModel model(false);
    DevCommands cmds(DevCommands::brewPath(), DevCommands::dockerPath());
    DevCleanView view(model, prefs, cmds);
    EXPECT_FALSE(visibleIn(&view, "brewChip"));
    view.show(); // showing the page checks the tools
    ASSERT_TRUE(waitFor([&] { return visibleIn(&view, "brewChip") && visibleIn(&view, "dockerChip"); }));
    EXPECT_EQ(cmds.brew(), QString("可释放：==> 1.2GB of disk space."));
    EXPECT_EQ(child<QWidget>(&view, "dockerChip")->toolTip(), "<pre>TYPE  SIZE\nImages &lt;b&gt;1GB&lt;/b&gt;\n</pre>");

    // Cancelling runs nothing.
    child<QPushButton>(&view, "brewButton")->click();
    QMessageBox* box = openDialog(&view);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("运行 brew cleanup：删除旧版本软件包和下载缓存"));
    child<QPushButton>(box, "cancelButton")->click();
    ASSERT_TRUE(waitFor([&] { return !view.pending(); }));
    settle();
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_FALSE(cmds.running());

    // Running: the buttons wait for the command to end.
    child<QPushButton>(&view, "brewButton")->click();
    box = openDialog(&view);
    ASSERT_NE(box, nullptr);
    child<QPushButton>(box, "runButton")->click();
    ASSERT_TRUE(waitFor([&] { return cmds.running(); }));
    EXPECT_FALSE(child<QPushButton>(&view, "brewButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&view, "dockerButton")->isEnabled());
    EXPECT_TRUE(visibleIn(&view, "commandRunning"));
    ASSERT_TRUE(waitFor([&] { return !cmds.running(); }));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "cleanup --prune=all\n");
    EXPECT_TRUE(child<QPushButton>(&view, "brewButton")->isEnabled());
    EXPECT_EQ(child<QLabel>(&view, "commandOutput")->text(), "Removing old versions\nline2\nline3\nline4");
    EXPECT_FALSE(visibleIn(&view, "commandFailure"));

    // A failing command shows its exit status and the end of its error output.
    child<QPushButton>(&view, "dockerButton")->click();
    box = openDialog(&view);
    ASSERT_NE(box, nullptr);
    child<QPushButton>(box, "runButton")->click();
    ASSERT_TRUE(waitFor([&] { return cmds.failure().has_value() && !cmds.running(); }));
    EXPECT_TRUE(visibleIn(&view, "commandFailure"));
    EXPECT_EQ(child<QLabel>(&view, "commandFailure")->text(), "命令失败（退出状态 3）\ndaemon not reachable");

    // The check that follows every run hands its figures to `cmds`: let it finish first.
    settle();
}

TEST(DevCleanView, WithoutTheToolsOnlyTheFolderChipsShow)
{
    Fixture fx;
    Prefs prefs;
    ScanModel model(false);
    DevCommands none(std::nullopt, std::nullopt);
    DevCleanView view(model, prefs, none);
    view.show();
    settle();
    EXPECT_FALSE(visibleIn(&view, "brewChip"));
    EXPECT_FALSE(visibleIn(&view, "dockerChip"));
    EXPECT_FALSE(visibleIn(&view, "commandOutput"));
    EXPECT_FALSE(visibleIn(&view, "commandRunning"));
}
