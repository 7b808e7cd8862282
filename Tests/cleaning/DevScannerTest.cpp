/*
 * Runs the developer-folder scan and the brew and docker commands against files and shell scripts
 * planted in a Fixture. The scan test builds one tree holding both matches and near misses, sets
 * folder ages against a fixed clock, then compares the complete ordered result. The command tests
 * let scripts log their arguments and fail on purpose, and wait for the answers, which arrive
 * asynchronously. Folder times have to be set after the files are written, and a script has to
 * exist before the model that starts it is asked to run it.
 */
#include "DevScanner.h"
#include "CleaningFixtures.h"
#include "DevCommands.h"
#include "FS.h"
#include "Fixture.h"
#include "Pools.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

#include <sys/time.h>

#include <gtest/gtest.h>

namespace {

// Sets access and modification time alike, in whole seconds. The path must exist already; a failed
// ASSERT leaves this helper but lets the calling test go on.
void touch(const QString& path, const QDateTime& when)
{
    const struct timeval times[2] = {{time_t(when.toSecsSinceEpoch()), 0}, {time_t(when.toSecsSinceEpoch()), 0}};
    ASSERT_EQ(utimes(path.toLocal8Bit().constData(), times), 0);
}

// 2097152 bytes, twice the 1048576-byte floor, so a folder of this size passes it clearly.
constexpr qint64 big = 2 * 1048576;

} // namespace

TEST(DevScanner, ArtefactsToolFoldersDepthStalenessAndOrder)
{
    Fixture fx;
    const QString r = fx.inHome("dev");
    const QString deep7 = r + "/1/2/3/4/5/6/p7";
    // The odd extra bytes here and under novenv fix the order by size: 2197152 for p7, 2147152 for
    // novenv, 2097152 for norust.
    Fixture::writeSized(deep7 + "/node_modules/x/y", big + 100000);   // 8 levels below the root
    Fixture::writeSized(r + "/1/2/3/4/5/6/7/p8/node_modules/x", big); // 9 levels: not reached
    // The outer node_modules is one result with all its contents; the inner one must not become a
    // row of its own.
    Fixture::writeSized(r + "/web/node_modules/inner/node_modules/x", 3 * big);
    Fixture::writeSized(r + "/tiny/node_modules/x", 1048576); // not more than the floor
    Fixture::writeSized(r + "/py/venv/lib/x", big);
    Fixture::write(r + "/py/venv/pyvenv.cfg", "home = /usr");
    Fixture::writeSized(r + "/py2/env/lib/x", big);
    Fixture::write(r + "/py2/env/pyvenv.cfg", "home = /usr");            // wrong name: searched
    Fixture::writeSized(r + "/novenv/venv/node_modules/x", big + 50000); // venv without the marker
    Fixture::writeSized(r + "/rust/target/debug/x", big);
    Fixture::write(r + "/rust/Cargo.toml", "[package]");
    // Without a Cargo.toml beside it, target is an ordinary folder, so the search goes on inside
    // it and finds node_modules.
    Fixture::writeSized(r + "/norust/target/node_modules/x", big);
    Fixture::writeSized(r + "/.hidden/node_modules/x", big);
    Fixture::writeSized(r + "/Library/node_modules/x", big);
    Fixture::writeSized(r + "/Tool.app/node_modules/x", big);
    Fixture::writeSized(fx.inHome("Library/Developer/Xcode/DerivedData/x"), 3 * big);
    Fixture::writeSized(fx.inHome("Library/Developer/Xcode/Archives/x"), 2 * big);
    Fixture::writeSized(fx.inHome(".npm/_cacache/x"), 1000);

    const QDateTime now(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
    // Done after the writes, since creating an entry in a folder renews its modification time. At
    // 91 days web is past the 90-day limit, while 89 days is not. Folders left untouched carry the
    // real time of the test run, which is later than the fixed clock, so they count as recent.
    touch(r + "/web", now.addDays(-91));
    touch(r + "/py", now.addDays(-89));
    touch(deep7, now.addDays(-89));
    QStringList progress;
    // The second root lies inside the first: its artefacts are listed once.
    const QList<CleanItem> items = DevScanner::scan(
        {r, r + "/web"}, [&](const QString& t) { progress << t; }, [now] { return now; });
    QStringList rows;
    for (const CleanItem& i : items)
        rows << QString("%1|%2|%3").arg(i.groupTitle(), FS::tilde(i.url), i.preselected ? "pre" : "-");
    // Groups stay together, and inside a group the larger item comes first: DerivedData with 3 *
    // big stands before Archives with 2 * big. The npm cache of 1000 bytes has no row.
    EXPECT_EQ(rows,
              QStringList({
                  "Python 虚拟环境|~/dev/py/venv|-",
                  "Rust 编译产物（target）|~/dev/rust/target|-",
                  "node_modules（npm/yarn/pnpm 依赖）|~/dev/web/node_modules|pre",
                  "node_modules（npm/yarn/pnpm 依赖）|~/dev/1/2/3/4/5/6/p7/node_modules|-",
                  "node_modules（npm/yarn/pnpm 依赖）|~/dev/novenv/venv/node_modules|-",
                  "node_modules（npm/yarn/pnpm 依赖）|~/dev/norust/target/node_modules|-",
                  "开发工具|~/Library/Developer/Xcode/DerivedData|-",
                  "开发工具|~/Library/Developer/Xcode/Archives|-",
              }))
        << rows.join("\n").toStdString();
    const CleanItem& web = items[2];
    EXPECT_EQ(web.title, "web");
    EXPECT_TRUE(web.impact->startsWith("这个项目超过 90 天没动过。在项目里运行"));
    // The date in the interface language, whatever the process's locale says.
    const QDate modified = now.addDays(-91).toLocalTime().date();
    // Month and day carry no leading zero: 91 days before 1 June 2024 is 2 March, shown in UTC as
    // 2024年3月2日.
    EXPECT_EQ(web.detail,
              QString("~/dev/web · 项目最后修改于 %1年%2月%3日")
                  .arg(modified.year())
                  .arg(modified.month())
                  .arg(modified.day()));
    EXPECT_EQ(web.date, now.addDays(-91));
    EXPECT_EQ(items[0].impact.value_or(""), "需要重新创建虚拟环境并安装依赖（如 pip install -r requirements.txt）。");
    EXPECT_EQ(items[7].risk, Risk::caution);
    EXPECT_EQ(items[6].risk, Risk::safe);
    EXPECT_EQ(items[6].title, "Xcode 编译缓存（DerivedData）");
    // Progress is reported for what is measured, even where the size turns out too small for a
    // row, as with the npm cache and tiny.
    EXPECT_TRUE(progress.contains("扫描 npm 缓存"));
    EXPECT_TRUE(progress.contains("扫描 ~/dev/tiny/node_modules"));
    // A second text would mean that the nested node_modules or the overlapping root had been
    // measured separately.
    EXPECT_EQ(progress.filter("web/node_modules").size(), 1);
}

TEST(DevCommands, FindsTheToolsWhereLinuxInstallsThem)
{
    Fixture fx;
    EXPECT_EQ(DevCommands::locate(DevCommands::brewCandidates()), std::nullopt);
    EXPECT_EQ(DevCommands::locate(DevCommands::dockerCandidates()), std::nullopt);
    fx.fakeTool("/usr/bin/docker", "echo docker \"$@\"");
    const QString own = Fixture::write(fx.inHome(".linuxbrew/bin/brew"), "#!/bin/sh\necho own brew \"$@\"\n");
    // A written script is not executable by itself, and the run below needs that permission.
    QFile::setPermissions(own, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(DevCommands::locate(DevCommands::dockerCandidates()), "/usr/bin/docker");
    EXPECT_EQ(DevCommands::locate(DevCommands::brewCandidates()), own);
    EXPECT_EQ(FS::run(own, {"cleanup"}), "own brew cleanup\n");
    // Homebrew installed for every user comes before the one in the home folder.
    fx.fakeTool("/home/linuxbrew/.linuxbrew/bin/brew", "echo shared brew");
    EXPECT_EQ(DevCommands::locate(DevCommands::brewCandidates()), "/home/linuxbrew/.linuxbrew/bin/brew");
    EXPECT_EQ(FS::run("/home/linuxbrew/.linuxbrew/bin/brew"), "shared brew\n");
}

TEST(DevCommands, FiguresRunsAndFailures)
{
    Fixture fx;
    EXPECT_EQ(DevCommands::locate({"/opt/homebrew/bin/brew", "/usr/local/bin/brew"}), std::nullopt);
    // Stands in for brew: every call logs its arguments. With -n as second argument it prints a
    // dry run with two lines that look like the total; otherwise it prints 5000 letters, writes to
    // the error stream and exits with 3.
    fx.fakeTool("/usr/local/bin/brew",
                "echo \"$@\" >> \"$HOME/brew.log\"\n"
                "if [ \"$2\" = -n ]; then\n"
                "  echo 'Would remove: x (1MB)'\n"
                "  echo '==> This operation would free approximately 1MB of disk space.'\n"
                "  echo '>> This operation would free approximately 2.5GB of disk space (and more)'\n"
                "  exit 0\nfi\n"
                "head -c 5000 /dev/zero | tr '\\0' a; echo 'broken' >&2; exit 3\n");
    fx.fakeTool("/opt/homebrew/bin/brew", "exit 0");
    // Both files exist now, so the earlier candidate wins.
    EXPECT_EQ(DevCommands::locate({"/opt/homebrew/bin/brew", "/usr/local/bin/brew"}), "/opt/homebrew/bin/brew");
    fx.fakeTool("/usr/local/bin/docker",
                "[ \"$1\" = system ] && [ \"$2\" = df ] && printf 'TYPE  SIZE\\nImages  1GB\\n'");

    EXPECT_EQ(DevCommands::brewFigure("nothing\n"), "没有可清理的旧版本");
    DevCommands cmds(QString("/usr/local/bin/brew"), QString("/usr/local/bin/docker"));
    cmds.check();
    ASSERT_TRUE(waitFor([&] { return cmds.docker().has_value(); }));
    // Of the two similar lines the later one, with 2.5GB, is used. Its leading ">> " and the words
    // after the amount stay, while the sentence in between is dropped.
    EXPECT_EQ(cmds.brew().value_or(""), "可释放：>> 2.5GB of disk space (and more)");
    EXPECT_EQ(cmds.docker().value_or(""), "TYPE  SIZE\nImages  1GB\n");

    EXPECT_TRUE(cmds.run("/usr/local/bin/brew", {"cleanup", "--prune=all"}));
    EXPECT_TRUE(cmds.running());
    // A second run is refused while the first is going; the log checked below would otherwise show
    // another clean-up.
    EXPECT_FALSE(cmds.run("/usr/local/bin/brew", {"cleanup", "--prune=all"}));
    ASSERT_TRUE(waitFor([&] { return !cmds.running(); }));
    // Of the 5000 letters 2000 are kept, and the error text does not mix into them; it goes into
    // the failure message.
    EXPECT_EQ(cmds.output(), QString(2000, 'a'));
    EXPECT_EQ(cmds.failure().value_or(""), "命令失败（退出状态 3）\nbroken");
    // The run refreshes the figures by itself: one more dry run follows the clean-up.
    ASSERT_TRUE(waitFor([&] {
        // Three lines stand for three calls: the dry run of check(), the clean-up and the dry run
        // after it. The file is opened afresh at each poll because the scripts are still adding to
        // it.
        QFile log(fx.inHome("brew.log"));
        return log.open(QIODevice::ReadOnly) && log.readAll().count('\n') == 3;
    }));
    QFile log(fx.inHome("brew.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "cleanup -n --prune=all\ncleanup --prune=all\ncleanup -n --prune=all\n");

    DevCommands none(std::nullopt, QString("/usr/local/bin/missing"));
    none.check();
    ASSERT_TRUE(waitFor([&] { return none.docker().has_value(); }));
    EXPECT_FALSE(none.brew().has_value());
    EXPECT_EQ(none.docker().value_or(""), "Docker 没有运行");
    // The run is accepted although the program does not exist; that it could not start is told
    // later through failure().
    EXPECT_TRUE(none.run("/usr/local/bin/missing", {}));
    ASSERT_TRUE(waitFor([&] { return !none.running(); }));
    EXPECT_EQ(none.failure().value_or(""), "无法启动 /usr/local/bin/missing");
}

TEST(DevCommands, ModelGoneBeforeItsToolFinishes)
{
    Fixture fx;
    // The tool waits until the model is gone, then answers; the answer must find
    // nothing to write to.
    fx.fakeTool("/usr/local/bin/docker", "while [ ! -e \"$HOME/go\" ]; do sleep 0.01; done; echo late");
    auto* cmds = new DevCommands(std::nullopt, QString("/usr/local/bin/docker"));
    cmds->check();
    // Now two processes wait for the same file, one from check() and one from run(), so both kinds
    // of answer outlive the model.
    EXPECT_TRUE(cmds->run("/usr/local/bin/docker", {"system", "prune", "-f"}));
    delete cmds;
    Fixture::write(fx.inHome("go"), "x");
    // The tasks have to end before events are processed, or a late answer could arrive after the
    // test is over.
    Pools::tasks().waitForDone();
    // Under the sanitizers a late write to the deleted model fails here.
    QCoreApplication::processEvents();
}
