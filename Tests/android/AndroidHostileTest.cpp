// What phones say is outside data: answers without end, names that are not what
// they look like, commands that never finish.
#include "AdbText.h"
#include "AndroidFileModel.h"
#include "AndroidNotReadyCard.h"
#include "AndroidTestSupport.h"
#include "AndroidView.h"
#include "SymbolLabel.h"
#include "WirelessCard.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <optional>

#include <gtest/gtest.h>

namespace {

using Message = AndroidManager::Message;
using Output = AndroidManager::Output;
using namespace std::chrono_literals;

// Runs a local shell script through the same function that runs adb, so the bounds are tried on
// real processes and pipes. Without limits given, the default ones apply.
Output shell(const QString& script, const AndroidManager::Limits& limits = {})
{
    return AndroidManager::run("/bin/sh", {"-c", script}, {}, limits);
}

} // namespace

// Past a bound the child is stopped with a message that names the bound; what
// came within the bounds is kept.
TEST(AndroidHostile, AnswersAreBounded)
{
    // exec replaces the shell with yes, so stopping the child stops the endless writer itself and
    // not just a shell around it.
    const Output rows = shell("exec yes");
    EXPECT_EQ(rows.stopped, "手机的回答超过 1000000 行，已停止读取");
    EXPECT_LE(rows.data.count('\n'), AndroidManager::maxAnswerRows);
    // For a stopped run the reason takes the place of the tool's last line, so callers can report
    // both kinds of failure the same way.
    EXPECT_EQ(AndroidManager::lastLine(rows), rows.stopped);

    // Handed on as it streams, the answer is held to the same bounds and not kept.
    AndroidManager::Limits streamed;
    qint64 lines = 0;
    // The callback only counts line breaks. Exactly the allowed number must reach it: rows past
    // the bound are not handed on even when they came in the same read.
    streamed.onOut = [&lines](QByteArrayView piece) { lines += piece.count('\n'); };
    const Output passed = shell("exec yes", streamed);
    EXPECT_EQ(passed.stopped, rows.stopped);
    EXPECT_EQ(lines, AndroidManager::maxAnswerRows);
    EXPECT_TRUE(passed.data.isEmpty());

    // The second line has 5000 bytes and no end, above the bound of 4096. The complete line before
    // it is kept and the unfinished one is dropped whole.
    const Output line = shell("printf 'first\\n'; head -c 5000 /dev/zero | tr '\\0' a");
    EXPECT_EQ(line.stopped, "手机的回答里有一行超过 4096 字节，已停止读取");
    EXPECT_EQ(line.text(), "first\n");

    AndroidManager::Limits picture;
    // Binary output has no rows, so the line bound must not apply: these 70000000 zero bytes hold
    // no line break, and only the total size may stop them.
    picture.binary = true;
    const Output bytes = shell("exec head -c 70000000 /dev/zero", picture);
    EXPECT_EQ(bytes.stopped, "手机的回答超过 64 MB，已停止读取");
    EXPECT_LE(bytes.data.size(), AndroidManager::maxAnswerBytes);

    // The 9000 bytes go to standard error in one line, and the run still ends normally with its
    // standard output intact.
    const Output fine = shell("head -c 9000 /dev/zero | tr '\\0' a >&2; printf 'a\\nb\\n'");
    EXPECT_EQ(fine.stopped, "") << "a long line on standard error is a message, not a name";
    EXPECT_EQ(fine.text(), "a\nb\n");
}

// A listing whose row never ends stops the folder from loading, says why, and
// keeps the folder that was on screen.
TEST(AndroidHostile, AnEndlessListingKeepsTheFolderShown)
{
    AndroidWorld w;
    w.readyPhone();
    w.manager->setFiles({{"kept.txt", false, 1, "2024-01-05 10:20"}});
    // One piece of 8192 bytes without a line break, twice what a line may have.
    w.adb.answer(AndroidWorld::onPhone({"shell", "ls -lab '/sdcard/Big/'"}), {QByteArray(8192, 'x')});
    w.manager->list("/sdcard/Big");
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->path(), "/sdcard");
    EXPECT_EQ(w.manager->files().size(), 1);
    EXPECT_EQ(w.manager->message(), Message({false, "打不开这个文件夹：手机的回答里有一行超过 4096 字节，已停止读取"}));
}

// The time limit is the later of two moments: the base plus the bytes at the slowest speed, and
// the last growth of the local side plus the stall time.
TEST(AndroidHostile, TransferLimitGrowsWithBytesAndWithALocalSideThatGrows)
{
    AndroidManager::TransferLimit limit;
    limit.base = 60s;
    limit.slowestBytesPerSecond = 1000;
    limit.stall = 30s;
    EXPECT_EQ(limit.expiry(0ms), 60s);
    // 90500 bytes at 1000 per second take 90.5 s, and with the base of 60 s that makes 150.5 s.
    limit.bytes = 90'500;
    EXPECT_EQ(limit.expiry(0ms), 150'500ms);
    // Still growing at 200 s: half a minute more from then.
    EXPECT_EQ(limit.expiry(200s), 230s);
    // Growth at 100 s would allow only 130 s, so the limit from the size, 150.5 s, still holds.
    // Growth never shortens the time.
    EXPECT_EQ(limit.expiry(100s), 150'500ms);
}

// A transfer that stops moving is stopped; the buttons come back with the reason.
TEST(AndroidHostile, AHungPullIsStoppedAndTheRowEnabledAgain)
{
    AndroidManager::TransferLimit quick;
    quick.base = 300ms;
    quick.stall = 300ms;
    // Only the transfer limit is shortened; queries keep their usual one.
    AndroidWorld w(AndroidManager::queryLimit, quick);
    w.readyPhone();
    // Calls without a scripted answer now take 5 seconds, far beyond the 300 ms limits, so the
    // pull has to be cut off.
    w.adb.fallback({"", "", 0, 5});
    w.manager->pull({{"a.jpg", false, 10, ""}});
    ASSERT_TRUE(w.manager->busy().has_value());
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->busy(), std::nullopt);
    ASSERT_TRUE(w.manager->message().has_value());
    EXPECT_FALSE(w.manager->message()->ok);
    // The number of seconds in the middle is left open; only the words around it are fixed.
    EXPECT_TRUE(w.manager->message()->text.startsWith("下载失败：手机超过 "))
        << w.manager->message()->text.toStdString();
    EXPECT_TRUE(w.manager->message()->text.endsWith(" 秒没有完成，已停止"));
}

TEST(AndroidHostile, EscapedNamesComeBackByteForByte)
{
    // Octal escapes stand for single bytes, so \346\227\245 has to be joined into three bytes
    // before it is decoded as one character. A lone backslash at the end escapes nothing and
    // stays.
    const struct {
        const char* escaped;
        QString name;
    } cases[] = {
        {"plain.jpg", "plain.jpg"},
        {"My\\ Notes.txt", "My Notes.txt"},
        {"a\\nb", "a\nb"},
        {"bell\\a\\e[31m\\t\\r", "bell\a\x1b[31m\t\r"},
        {"\\033x", "\x1bx"},
        {"\\346\\227\\245\\346\\234\\254.txt", "日本.txt"},
        {"back\\\\slash", "back\\slash"},
        {"trailing\\", "trailing\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdbText::unescapeName(QString::fromUtf8(c.escaped)), c.name) << c.escaped;
}

// A name with a line break cannot forge a row; it is shown with its controls made
// visible, as plain text, and refused as a name for a file here.
TEST(AndroidHostile, HostileFileNames)
{
    AndroidWorld w;
    w.readyPhone();
    const QString sdcard = w.adb.phone() + "/sdcard";
    // After the line break the name reads like a complete folder row. If the escape were undone
    // before the answer is split into rows, a folder called "forged" would appear.
    const QString forged = "x\ndrwxrwx--x 2 root root 0 2024-01-01 00:00 forged";
    Fixture::write(sdcard + "/" + forged, "a");
    Fixture::write(sdcard + "/<i>bold\x1b[2J.jpg", "b");
    w.manager->list("/sdcard");
    AndroidWorld::settle();
    // Two files must give two entries; a forged row would make three.
    ASSERT_EQ(w.manager->files().size(), 2);
    std::optional<AndroidFile> newline;
    for (const AndroidFile& f : w.manager->files()) {
        EXPECT_NE(f.name, "forged");
        if (f.name == forged)
            newline = f;
    }
    ASSERT_TRUE(newline.has_value());

    AndroidFileModel model;
    model.setFiles(w.manager->files());
    QStringList shown;
    // Goes through the model, as the view does, because the entries themselves keep the raw names
    // that commands need.
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.data(model.index(row, AndroidFileModel::name), Qt::DisplayRole).toString());
    EXPECT_TRUE(shown.contains("<i>bold\\x1B[2J.jpg")) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains("x\\ndrwxrwx--x 2 root root 0 2024-01-01 00:00 forged"));
    for (int row = 0; row < model.rowCount(); ++row) {
        // Qt shows a tooltip as rich text when it looks like markup, so a raw tag from a file name
        // must not get there.
        const QString tip = model.data(model.index(row, AndroidFileModel::name), Qt::ToolTipRole).toString();
        EXPECT_FALSE(tip.contains("<i>")) << tip.toStdString();
    }

    const AndroidFile pick = *newline;
    w.manager->pull({pick});
    AndroidWorld::settle();
    EXPECT_EQ(w.manager->message(), Message({false, "1 项的名字里有控制字符，不能下载到电脑"}));
    // The refusal has to come before adb is asked, so no recorded call may contain a pull.
    for (const QStringList& call : w.adb.calls())
        EXPECT_FALSE(call.contains("pull")) << call.join(' ').toStdString();
}

TEST(AndroidHostile, NoPermissionsIsAStateWithTheLinuxRemedy)
{
    // The state here is two words followed by a long remark. It must be read as "no permissions",
    // not cut at the first space nor taken with the remark.
    const QList<AndroidDevice> devices = AndroidManager::parseDevices(
        "List of devices attached\n"
        "0123456789ABCDEF       no permissions (missing udev rules? user is in the plugdev group); see "
        "[http://developer.android.com/tools/device.html] usb:1-1 transport_id:3\n");
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].state, "no permissions");
    EXPECT_FALSE(devices[0].ready());

    AndroidNotReadyCard card;
    card.present(devices[0]);
    EXPECT_EQ(card.findChild<SymbolLabel*>("notReadyAdvice")->text(), "这台电脑还没有权限访问手机的 USB 接口。");
    auto* hint = card.findChild<QLabel*>("notReadyHint");
    // The card is never shown, so isVisible would be false for all its parts. isVisibleTo asks
    // whether the hint would appear along with the card.
    EXPECT_TRUE(hint->isVisibleTo(&card));
    EXPECT_TRUE(hint->text().contains("android-sdk-platform-tools-common"));
    EXPECT_TRUE(hint->text().contains("plugdev"));
}

// Debian's adb 29 knows no "mdns": the card says so once and offers the newer tool.
TEST(AndroidHostile, AnAdbTooOldForWirelessDebuggingSaysSo)
{
    AndroidWorld w;
    w.manager->setAdb(w.adbPath());
    w.adb.answer({"mdns", "services"}, {"", "adb: unknown command mdns\n", 1});
    // The page is built before the search, so the card has to follow the manager's change of state
    // instead of reading it once at the start.
    AndroidView page(*w.manager);
    w.manager->searchWireless();
    AndroidWorld::settle();
    EXPECT_TRUE(w.manager->wirelessTooOld());
    EXPECT_EQ(w.adb.count({"mdns", "services"}), 1) << "asking again would only say the same";
    // No pause was asked for either, which would be the sign of a further round of searching.
    EXPECT_TRUE(w.slept().empty());
    auto* card = page.findChild<WirelessCard*>("wirelessCard");
    auto* download = card->findChild<QPushButton*>("downloadNewer");
    ASSERT_NE(download, nullptr);
    EXPECT_TRUE(download->isVisibleTo(card));
    EXPECT_EQ(download->text(), "下载新版 ADB 工具");
    EXPECT_FALSE(card->findChild<QLabel*>("emptyHint")->isVisibleTo(card));

    // Another tool (the newer one, once fetched) may well know it.
    w.manager->setAdb(w.fixture.inRoot("/usr/local/bin/adb"));
    // The finding belongs to the tool that gave it, so choosing another path clears it at once,
    // without waiting for an answer.
    EXPECT_FALSE(w.manager->wirelessTooOld());
}

TEST(AndroidHostile, TheWirelessCardListsAFewPhonesOfAFloodedNetwork)
{
    AndroidWorld w;
    w.manager->setAdb(w.adbPath());
    // Every line has its own name and port, so none of the 3000 can be merged with another as the
    // same phone.
    QByteArray flood;
    for (int i = 0; i < 3000; ++i)
        flood +=
            "adb-P" + QByteArray::number(i) + "-x\t_adb-tls-pairing._tcp.\t10.0.0.1:" + QByteArray::number(i) + "\n";
    w.adb.answer({"mdns", "services"}, {flood});
    AndroidView page(*w.manager);
    w.manager->searchWireless();
    AndroidWorld::settle();
    // The manager keeps all of them and the limit is the card's alone. It builds 20 rows and
    // counts the rest, 3000 less 20, in one line of text.
    EXPECT_EQ(w.manager->wirelessPhones().size(), 3000);
    auto* card = page.findChild<WirelessCard*>("wirelessCard");
    EXPECT_EQ(card->findChildren<QWidget*>("wirelessRow").size(), WirelessCard::maxRows);
    EXPECT_EQ(card->findChild<QLabel*>("moreFound")->text(), "另外还搜到 2980 台，没有列出。");
}
