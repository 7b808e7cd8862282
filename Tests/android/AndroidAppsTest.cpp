/*
 * Checks how the list of apps on a phone is read, filtered and kept up to date around installs and
 * removals. The parsers are called directly; the rest runs through the manager with the phone R58M
 * selected. There the fake adb is given an answer for an exact argument list, the manager is told
 * to act, and the message and packages are read once the commands have ended. The record of calls
 * shows their order and how often the list was read.
 */
#include "AndroidAppList.h"
#include "AndroidTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Message = AndroidManager::Message;
using Output = AndroidManager::Output;
// The device selector is part of the list, so counting these calls counts only those sent to R58M.
const QStringList packageListing{"-s", "R58M", "shell", "pm list packages -3"};

Output stdoutOnly(const QByteArray& text)
{
    Output out;
    out.status = 0;
    out.data = text;
    return out;
}

} // namespace

TEST(AndroidApps, ParsePackages)
{
    // Carriage returns and trailing blanks go; an empty name, one starting with a dash and one
    // with a space inside are dropped. The result is sorted with capitals first: com.Example.b
    // comes before com.example.app, though it was read after it.
    EXPECT_EQ(AndroidManager::parsePackages("package:com.example.app\r\n"
                                            "WARNING: linker: libdvm.so has text relocations\n"
                                            "package:com.Example.b  \t\n"
                                            "package:\n"
                                            "package:-k\n"
                                            "package:a b\n"),
              QStringList({"com.Example.b", "com.example.app"}));
    EXPECT_TRUE(AndroidManager::parsePackages("").isEmpty());
}

TEST(AndroidApps, Filter)
{
    struct Case {
        const char* package;
        const char* filter;
        bool passes;
    };
    const QList<Case> cases = {
        {"com.tencent.mm", "", true},        {"com.tencent.mm", "tencent", true},
        {"com.tencent.mm", "TENCENT", true}, {"com.tencent.mm", "Tencent.MM", true},
        {"com.tencent.mm", "qq", false},     {"com.Example.b", "example.b", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AndroidAppList::matches(c.package, c.filter), c.passes) << c.package << " / " << c.filter;
}

// Success is a line of its own in standard output, whatever the exit status.
TEST(AndroidApps, SuccessLine)
{
    // A line that merely begins with the word is not enough: in "Success.apk: 1 file pushed" it is
    // part of a file name.
    const QList<QPair<QByteArray, bool>> cases = {
        {"Performing Streamed Install\nSuccess\n", true},
        {"Success\r\n", true},
        {" \tSuccess \t\n", true},
        {"Success.apk: 1 file pushed, 0 skipped.\nFailure [INSTALL_FAILED_INVALID_APK]\n", false},
        {"Successfully installed\n", false},
        {"", false},
    };
    for (const auto& [text, success] : cases)
        EXPECT_EQ(AndroidManager::saysSuccess(stdoutOnly(text)), success) << text.constData();
}

// APK files install one after the other, the list is read again once at the end,
// and the message tells the outcome of the last one.
TEST(AndroidApps, InstallInSequence)
{
    AndroidWorld w;
    w.readyPhone();
    const QString a = Fixture::write(w.fixture.inHome("a.apk"), "a");
    const QString b = Fixture::write(w.fixture.inHome("b.APK"), "b");
    const QString notes = Fixture::write(w.fixture.inHome("notes.txt"), "n");
    w.adb.answer(AndroidWorld::onPhone({"install", "-r", a}), {"Performing Streamed Install\nSuccess\n"});
    // The reason for the failure is on the error output, and the advice expected below depends on
    // it, not on the line in standard output.
    w.adb.answer(AndroidWorld::onPhone({"install", "-r", b}),
                 {"Performing Streamed Install\n",
                  "adb: failed to install " + b.toUtf8()
                      + ": Failure [INSTALL_FAILED_USER_RESTRICTED: Install canceled by user]\n",
                  1});
    w.adb.answer(packageListing, {"package:com.example.a\n"});

    w.manager->install({notes, a, b});
    // notes.txt comes first but is passed over, so the busy text names a.apk at once, before the
    // event loop runs.
    EXPECT_EQ(w.manager->busy(), "正在安装 a.apk…（手机上可能要点“继续安装”）");
    // The listing is the last command, so its call means that both installs are over; settle()
    // then lets its output arrive.
    ASSERT_TRUE(waitFor([&] { return w.adb.count(packageListing) == 1; }));
    AndroidWorld::settle();
    EXPECT_EQ(w.adb.calls(),
              QList<QStringList>({AndroidWorld::onPhone({"install", "-r", a}),
                                  AndroidWorld::onPhone({"install", "-r", b}), packageListing}));
    EXPECT_EQ(
        w.manager->message(),
        Message({false, "手机拒绝了安装：小米等手机需要在“开发者选项”里打开“USB 安装”，安装时在手机上点“继续安装”。"}));
    EXPECT_EQ(w.manager->busy(), std::nullopt);
    EXPECT_EQ(w.manager->packages(), QStringList({"com.example.a"}));

    // A run that ends on a file that is no APK still reads the list again.
    w.manager->install({a, notes});
    // One round for the install, one for the listing that follows it.
    AndroidWorld::settle();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->message(), Message({true, "已安装 a.apk"}));
    EXPECT_EQ(w.adb.count(packageListing), 2);
}

TEST(AndroidApps, InstallFailures)
{
    AndroidWorld w;
    w.readyPhone();
    const QString a = Fixture::write(w.fixture.inHome("a.apk"), "a");
    const QStringList command = AndroidWorld::onPhone({"install", "-r", a});

    // Output without a Success line counts as a failure, and its last line becomes the reason
    // shown.
    w.adb.answer(command, {"Performing Streamed Install\n"});
    w.manager->install({a});
    AndroidWorld::settle();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->message(), Message({false, "安装失败：Performing Streamed Install"}));

    w.adb.answer(command, {"Success.apk: 1 file pushed\nFailure [INSTALL_FAILED_INVALID_APK]\n"});
    w.manager->install({a});
    AndroidWorld::settle();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->message(), Message({false, "安装失败：Failure [INSTALL_FAILED_INVALID_APK]"}));

    // A list without an APK does nothing at all.
    const qsizetype sent = w.adb.calls().size();
    // Clears the failure from above, so that an empty message at the end shows that nothing was
    // written.
    w.manager->setMessage(std::nullopt);
    w.manager->install({Fixture::write(w.fixture.inHome("notes.txt"), "n")});
    AndroidWorld::settle();
    EXPECT_EQ(w.adb.calls().size(), sent);
    EXPECT_EQ(w.manager->busy(), std::nullopt);
    EXPECT_EQ(w.manager->message(), std::nullopt);
}

TEST(AndroidApps, Uninstall)
{
    AndroidWorld w;
    w.readyPhone();
    w.adb.answer(AndroidWorld::onPhone({"uninstall", "com.example.a"}), {"Success\n"});
    w.adb.answer(AndroidWorld::onPhone({"uninstall", "com.example.b"}), {"Failure [DELETE_FAILED_INTERNAL_ERROR]\n"});
    // Two listings are prepared because the list is read after a failed removal as well as after a
    // successful one.
    w.adb.sequence(packageListing, {{"package:com.example.b\n"}, {"package:com.example.b\n"}});

    w.manager->uninstall(w.manager->serial(), "com.example.a");
    EXPECT_EQ(w.manager->busy(), "正在卸载 com.example.a…");
    AndroidWorld::settle();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->message(), Message({true, "已卸载 com.example.a"}));
    EXPECT_EQ(w.manager->packages(), QStringList({"com.example.b"}));

    w.manager->uninstall(w.manager->serial(), "com.example.b");
    AndroidWorld::settle();
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->message(), Message({false, "卸载失败：Failure [DELETE_FAILED_INTERNAL_ERROR]"}));
    EXPECT_EQ(w.adb.count(packageListing), 2);
}

// Another phone's late list does not show under the one now selected.
TEST(AndroidApps, ListBelongsToItsPhone)
{
    AndroidWorld w;
    w.readyPhone();
    // The 0.4 second delay makes the answer arrive after the switch to OTHER; it was asked of
    // R58M, so it must not fill the list.
    w.adb.answer(packageListing, {"package:com.example.a\n", {}, 0, 0.4});
    w.manager->loadPackages();
    w.manager->setSerial(QStringLiteral("OTHER"));
    AndroidWorld::settle();
    EXPECT_TRUE(w.manager->packages().isEmpty());
}
