#include "AdminPrompt.h"
#include "AdminRecorder.h"
#include "FS.h"
#include "Fixture.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(FSRun, ReturnsStandardOutputOnly)
{
    Fixture fx;
    EXPECT_EQ(FS::run("/no/such/tool", {}), QString());
    EXPECT_EQ(FS::run("/bin/sh", {"-c", "head -c 4000000 /dev/zero | tr '\\0' x"}).size(), 4000000);
    EXPECT_EQ(FS::run("/bin/sh", {"-c", "echo only-errors >&2; exit 1"}), QString());
    EXPECT_EQ(FS::run("/bin/sh", {"-c", "printf 'ok\\377\\376end'"}), QString::fromUtf8("ok\uFFFD\uFFFDend"));
}

TEST(FSScripts, SourcesAreBuiltAsTheSystemExpects)
{
    EXPECT_EQ(FS::adminScriptSource(R"(echo "a\b" > /tmp/x)"),
              R"(do shell script "echo \"a\\b\" > /tmp/x" with administrator privileges)");
    EXPECT_EQ(FS::finderTrashSource({"/Applications/A \"B\".app", R"(/Applications/C\D.app)"}),
              "set targets to {(POSIX file \"/Applications/A \\\"B\\\".app\") as alias, "
              "(POSIX file \"/Applications/C\\\\D.app\") as alias}\n"
              "tell application \"Finder\" to delete targets");
}

TEST(FSScripts, AdminAndFinderResults)
{
    Fixture fx;
    RecorderScope rec;
    const QString out = fx.inHome("quoted.txt");
    EXPECT_FALSE(FS::runAsAdmin(QString(R"(printf '%s' "a \"b\" c\\d" > '%1')").arg(out)).has_value());
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(R"(a "b" c\d)"));

    EXPECT_EQ(FS::runAsAdmin("echo broken >&2; false").value_or(""), "broken");
    EXPECT_EQ(FS::runAsAdmin("false").value_or(""), "操作失败");

    const QString app = Fixture::mkdir(fx.inHome("Applications/Quote\"d.app"));
    EXPECT_FALSE(FS::finderTrash({app}).has_value());
    EXPECT_FALSE(FS::exists(app));
    EXPECT_EQ(FS::finderTrash({app}).value_or(""), QString("File %1 wasn't found.").arg(app));

    rec.runner->cancel = true;
    EXPECT_EQ(FS::runAsAdmin("true").value_or(""), "已取消");
}

// With the real runner, a search path someone other than root could change stops
// the step before any password prompt, and the message names the place.
TEST(FSScripts, AnUnsafeSearchPathIsRefusedWithItsPlace)
{
    Admin::setRunner(nullptr);
    Admin::setProgramFolder("/nonexistent-quelda-programs");
    const auto refused = FS::runAsAdmin("true");
    Admin::setProgramFolder({});
    EXPECT_EQ(refused.value_or(QString()),
              "没有执行管理员操作：“/nonexistent-quelda-programs”不是只有 root 能改动的位置，"
              "其他程序可以把自己的命令放在那里，借管理员权限运行。用 scripts/run 启动或安装本程序后，"
              "这些命令放在只有 root 能改动的文件夹里。");
}

namespace {

// pkexec as it answers on a desktop without polkit, without an agent, or for a user
// it refuses; the script itself never runs.
class CannedPkexec : public Admin::PkexecRunner {
public:
    Process::Result answer;

protected:
    Process::Result elevate(const QStringList&, int) override { return answer; }
};

} // namespace

TEST(FSScripts, WhatPkexecSaysBecomesAClearMessage)
{
    // As root, the programs are copied where only root can change them, so this
    // runs from any checkout.
    (void)AdminPrompt::rootsOwnFolder();
    if (const auto unsafe = Admin::unsafeCommandPath())
        GTEST_SKIP() << "the build's commands are not root's alone here (" << unsafe->toStdString() << ")";
    const struct {
        int status;
        QByteArray err;
        QString message;
    } cases[] = {
        {127, "Error getting authority: Error initializing authority: Could not connect: No such file or directory\n",
         "无法进行管理员操作：系统的权限服务（polkit）没有响应。请确认 polkitd 正在运行，然后再试。"},
        {127, "Error executing command as another user: No authentication agent found.\n",
         "无法进行管理员操作：这个桌面会话里没有可以询问管理员密码的程序（polkit 身份验证代理）。"
         "请在图形桌面里运行本应用，或启动一个身份验证代理后再试。"},
        {127, "Error executing command as another user: Not authorized\n\nThis incident has been reported.\n",
         "无法进行管理员操作：系统不允许这个账户以管理员身份运行命令。"},
        {126, "Error executing command as another user: Request dismissed\n", "已取消"},
        {127, "sh: 1: frobnicate: not found\n", "sh: 1: frobnicate: not found"},
        {-1, {}, "无法进行管理员操作：找不到 pkexec，请安装 pkexec 软件包。"},
    };
    auto runner = std::make_shared<CannedPkexec>();
    Admin::setRunner(runner);
    for (const auto& c : cases) {
        runner->answer = {};
        runner->answer.started = c.status >= 0;
        runner->answer.exitStatus = c.status;
        runner->answer.err = c.err;
        EXPECT_EQ(FS::runAsAdmin("true").value_or(QString()), c.message) << c.err.constData();
    }
    Admin::setRunner(nullptr);
}
