/*
 * Clicks the page's buttons, edits its hosts text and reads labels and captions back, while
 * lambdas supply the network facts and a fixture root holds the hosts file and tools. Widgets are
 * looked up by displayed text or object name, so the tests depend on both. NetworkPageFixture
 * gives a page whose hosts load has ended; tests that watch the loading itself, or destroy the
 * view early, build model and view by hand. An assertion right after an action checks what happens
 * before the call returns, and waitFor covers what arrives later.
 */
#include "NetworkToolsView.h"
#include "AdminRecorder.h"
#include "FixedSources.h"
#include "Fixture.h"
#include "NetworkTools.h"
#include "SpeedTest.h"
#include "Style.h"
#include "TranslationTable.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>
#include <sys/socket.h>

namespace {

// The defaults describe a machine without DNS servers, proxy settings or a Wi-Fi link. The lambdas
// capture by value, so they stay valid after the arguments are gone and on whatever thread the
// model calls them.
NetworkTools::Sources sources(QStringList dns = {}, std::optional<QVariantMap> proxies = {},
                              std::optional<NetworkState::WiFiLink> wifi = {})
{
    NetworkTools::Sources s = fixedSources({{"en0", AF_INET, QStringLiteral("192.168.1.10")}}, {{"en0", "eth0"}});
    s.wifi = [wifi] { return wifi; };
    s.dns = [dns] { return dns; };
    s.proxies = [proxies] { return proxies; };
    s.ping = [](const QString& host) {
        return host == "8.8.8.8" ? QString() : QStringLiteral("rtt min/avg/max/mdev = 1/79.6/90/1 ms");
    };
    return s;
}

// Compares the current caption exactly, so a button that changes its caption while busy has to be
// looked up again under the new one. Hidden buttons are found too. Without a match the result is
// null.
QPushButton* button(const QWidget& view, const QString& text)
{
    for (QPushButton* b : view.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

bool shows(const QWidget& view, const QString& text)
{
    // isHidden() asks whether the label itself was hidden, not whether its ancestors are on
    // screen, so a label inside a hidden parent still counts as shown.
    for (QLabel* l : view.findChildren<QLabel*>())
        if (l->text() == text && !l->isHidden())
            return true;
    return false;
}

QStringList pingResults(const QWidget& view)
{
    QStringList out;
    // The colour is folded into the text so one list comparison covers both. Whatever is not the
    // green tint is reported as orange.
    for (QLabel* l : view.findChildren<QLabel*>("pingResult"))
        out << l->text()
                + (l->palette().color(QPalette::WindowText) == Style::tint(Style::Tint::green) ? "/green" : "/orange");
    return out;
}

// The page on a model of its own, shown.
struct NetworkPageFixture {
    // The order matters twice: the view takes references to the two models, so they must be built
    // before it and destroyed after it, and the tests unpack the members by position as n, speed,
    // view.
    NetworkTools n;
    SpeedTest speed;
    NetworkToolsView view{n, speed};
    explicit NetworkPageFixture(NetworkTools::Sources s = sources())
        : n(std::move(s))
    {
        view.show();
        // Showing the view starts reading the hosts file. Waiting here lets a test begin with the
        // file's text in place, not with an editor about to be overwritten.
        waitFor([this] { return !n.hostsLoading(); });
    }
};

} // namespace

TEST(NetworkToolsView, SignalGrades)
{
    // The pairs sit on both sides of each limit: -59 still has the top grade and -60 the middle
    // one, -69 is still middle and -70 already the lowest.
    const struct {
        int rssi;
        const char* grade;
    } cases[] = {{-40, "很好"}, {-59, "很好"}, {-60, "一般"}, {-69, "一般"}, {-70, "较差"}, {-90, "较差"}};
    for (const auto& c : cases)
        EXPECT_EQ(NetworkToolsView::signalGrade(c.rssi), QString::fromUtf8(c.grade)) << c.rssi;
}

TEST(NetworkToolsView, LocalNetworkCard)
{
    Fixture fx;
    Fixture::write(fx.inRoot("/etc/hosts"), "127.0.0.1 localhost\n");
    NetworkPageFixture page;
    auto& [n, speed, view] = page;
    // The address belongs to en0, which the sources pair with the name eth0. The page puts that
    // name first and the device in parentheses.
    EXPECT_TRUE(shows(view, "eth0 (en0)"));
    EXPECT_TRUE(shows(view, "192.168.1.10"));
    // Missing facts have different forms: a dash for no DNS servers, a phrase for proxies that are
    // off, and an empty text for the public address.
    EXPECT_EQ(view.findChild<QLabel*>("dns")->text(), "—");
    EXPECT_EQ(view.findChild<QLabel*>("proxies")->text(), "未开启");
    EXPECT_EQ(view.findChild<QLabel*>("publicIP")->text(), "");
    EXPECT_TRUE(shows(view, "没有连接 Wi‑Fi（或正在使用有线网络）。"));
    EXPECT_EQ(view.findChild<QPlainTextEdit*>("hostsEditor")->toPlainText(), "127.0.0.1 localhost\n");
    EXPECT_FALSE(view.findChild<QLabel*>("message")->isVisible());

    // A second model, because the sources are fixed at construction. The proxy host contains
    // markup on purpose, to see that it is displayed literally.
    NetworkTools withMore(sources({"1.1.1.1", "9.9.9.9"},
                                  QVariantMap{{"HTTPEnable", 1},
                                              {"HTTPProxy", "<b>p</b>"},
                                              {"HTTPPort", 8080},
                                              {"SOCKSEnable", 1},
                                              {"SOCKSProxy", "s"},
                                              {"SOCKSPort", 1080}}));
    NetworkToolsView second(withMore, speed);
    second.show();
    // Checked without waiting: the DNS servers are on the page by the time show() returns.
    EXPECT_EQ(second.findChild<QLabel*>("dns")->text(), "1.1.1.1, 9.9.9.9");
    // The proxy settings are read off the main thread and shown when they arrive.
    QLabel* proxies = second.findChild<QLabel*>("proxies");
    EXPECT_TRUE(waitFor([&] { return proxies->text() == "HTTP  <b>p</b>:8080\nSOCKS  s:1080"; }));
    EXPECT_EQ(proxies->text(), "HTTP  <b>p</b>:8080\nSOCKS  s:1080");
    // text() returns the same string in either format, so the comparison above would pass even if
    // the label rendered the tags. Only the format shows that the host name is not interpreted.
    EXPECT_EQ(proxies->textFormat(), Qt::PlainText);
}

TEST(NetworkToolsView, WiFiCard)
{
    Fixture fx;
    // No network name is set, which brings up the text about location permission. The rest is
    // formatted: -60 falls into the middle grade, band 2 reads as 5 GHz, and 866.7 is rounded to
    // 867 Mbps.
    NetworkState::WiFiLink link;
    link.powerOn = true;
    link.rssi = -60;
    link.noise = -92;
    link.hasChannel = true;
    link.channelNumber = 149;
    link.channelBand = 2;
    link.transmitRate = 866.7;
    NetworkPageFixture page(sources({}, {}, link));
    auto& [n, speed, view] = page;
    for (const char* text : {"（显示名称需要定位权限）", "-60 dBm · 一般", "-92 dBm", "149 · 5 GHz", "867 Mbps"})
        EXPECT_TRUE(shows(view, QString::fromUtf8(text))) << text;
}

TEST(NetworkToolsView, LatencyRows)
{
    Fixture fx;
    NetworkPageFixture page;
    auto& [n, speed, view] = page;
    // There are no result rows before the first run.
    EXPECT_TRUE(pingResults(view).isEmpty());
    button(view, "测试延迟")->click();
    // The caption carries the state, so the busy button is found by its new text. It is disabled
    // at once, which keeps a second run from starting over the first.
    QPushButton* running = button(view, "测试中…");
    ASSERT_TRUE(running);
    EXPECT_FALSE(running->isEnabled());
    // All four rows appear together as soon as the run starts. A pending row is not green, because
    // no value yet is not a good value.
    EXPECT_EQ(pingResults(view), QStringList(4, "…/orange"));
    ASSERT_TRUE(waitFor([&] { return !n.pinging(); }));
    // Rows keep the order of the hosts: the third is the one whose ping came back empty, and its
    // timeout does not disturb the others.
    EXPECT_EQ(pingResults(view), (QStringList{"80 ms/green", "80 ms/green", "超时/orange", "80 ms/green"}));
    ASSERT_TRUE(button(view, "测试延迟"));
    EXPECT_TRUE(button(view, "测试延迟")->isEnabled());

    // 79.6 and 80.0 both print as 80 ms, yet only the first is good: the grade compares the
    // unrounded value and needs it below 80. Without a value the flag decides between pending and
    // timed out, and neither is good.
    const struct {
        std::optional<double> ms;
        bool pinging;
        const char* text;
        bool good;
    } cases[] = {{79.6, false, "80 ms", true},
                 {80.0, false, "80 ms", false},
                 {0.4, false, "0 ms", true},
                 {std::nullopt, true, "…", false},
                 {std::nullopt, false, "超时", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(NetworkToolsView::pingText(c.ms, c.pinging), QString::fromUtf8(c.text));
        EXPECT_EQ(NetworkToolsView::pingGood(c.ms), c.good);
    }
}

TEST(NetworkToolsView, RestoreButtonOnlyWithABackup)
{
    Fixture fx;
    Fixture::write(fx.inRoot("/etc/hosts"), "127.0.0.1 localhost\n");
    NetworkPageFixture page;
    auto& [n, speed, view] = page;
    // The button exists from the start and only its visibility follows the backup file, so the
    // lookup succeeds even while it is hidden.
    EXPECT_FALSE(button(view, "恢复修改前的版本")->isVisible());
    Fixture::write(fx.inRoot("/etc/hosts.quelda-backup"), "127.0.0.1 localhost\n");
    n.refresh(); // any redraw looks again
    n.setHosts("edited");
    EXPECT_TRUE(button(view, "恢复修改前的版本")->isVisible());
}

TEST(NetworkToolsView, EditorAndModelShareTheText)
{
    Fixture fx;
    NetworkPageFixture page;
    auto& [n, speed, view] = page;
    auto* editor = view.findChild<QPlainTextEdit*>("hostsEditor");
    // Handed over once typing pauses, not copied on every keystroke.
    editor->setPlainText("10.0.0.1 nas\n");
    EXPECT_TRUE(waitFor([&] { return n.hosts() == "10.0.0.1 nas\n"; }));
    // The other direction has no delay: the model's new text is in the editor before setHosts()
    // returns.
    n.setHosts("10.0.0.2 printer\n");
    EXPECT_EQ(editor->toPlainText(), "10.0.0.2 printer\n");
}

TEST(NetworkToolsView, EditsNotYetHandedOverAreSavedAndKept)
{
    Fixture fx;
    // Collects the administrator scripts, so their number tells whether a save got as far as
    // asking for rights.
    RecorderScope admin;
    Fixture::write(fx.inRoot("/etc/hosts"), "127.0.0.1 localhost\n");
    NetworkTools n(sources());
    SpeedTest speed;
    // Held by pointer so the test can destroy the view while the model lives on and can still be
    // asked for its text.
    auto view = std::make_unique<NetworkToolsView>(n, speed);
    view->show();
    auto* editor = view->findChild<QPlainTextEdit*>("hostsEditor");
    // Typing has to wait for the file's text, which would otherwise arrive later and replace it.
    ASSERT_TRUE(waitFor([&] { return editor->toPlainText() == "127.0.0.1 localhost\n"; }));
    // A save straight after typing saves what was typed.
    editor->setPlainText("10.0.0.1 nas\n");
    // Nothing runs between typing and the click, so the delayed hand-over cannot have happened
    // yet. The click itself must pass the text on, or the old localhost line would be saved.
    button(*view, "保存（需要管理员密码）")->click();
    EXPECT_EQ(admin.runner->scripts.size(), 1);
    EXPECT_EQ(n.hosts(), "10.0.0.1 nas\n");
    // Closing the page straight after typing leaves the text with the model.
    editor->setPlainText("10.0.0.2 printer\n");
    // The view's destructor hands over the pending text, which is why the model must outlive it.
    view.reset();
    EXPECT_EQ(n.hosts(), "10.0.0.2 printer\n");
}

// A block-list hosts file is hundreds of thousands of lines: it goes into the
// editor a slice at a time, and nothing can be saved or lost until the last is in.
TEST(NetworkToolsView, ALongHostsFileGoesInWholeBeforeItCanBeSaved)
{
    Fixture fx;
    RecorderScope admin;
    // The loop stops once the text reaches 1 MiB, about 32,000 lines, enough for the filling to be
    // caught halfway.
    QByteArray text = "127.0.0.1 localhost\n";
    for (int i = 0; text.size() < (1 << 20); ++i)
        text += "0.0.0.0 ads" + QByteArray::number(i) + ".tracker.example\n";
    const QString hosts = Fixture::write(fx.inRoot("/etc/hosts"), text);
    NetworkTools n(sources());
    SpeedTest speed;
    // Built by hand, because NetworkPageFixture waits until loading is over and the loading state
    // is what has to be seen here.
    NetworkToolsView view(n, speed);
    view.show();
    auto* editor = view.findChild<QPlainTextEdit*>("hostsEditor");
    auto* loading = view.findChild<QLabel*>("hostsLoading");
    QPushButton* save = button(view, "保存（需要管理员密码）");
    // The three signs belong together: no typing, no saving, and a visible notice.
    const auto loadingState = [&] { return editor->isReadOnly() && !save->isEnabled() && loading->isVisible(); };
    EXPECT_TRUE(loadingState()) << "while the file is read";
    // An empty document already counts one character, its closing paragraph mark, so more than one
    // means the first slice is in.
    ASSERT_TRUE(waitFor([&] { return editor->document()->characterCount() > 1; }));
    EXPECT_TRUE(loadingState()) << "while the text goes in";
    // Clicking a disabled button does nothing. The empty script list checked further down confirms
    // that no partial file was saved.
    save->click();
    // Leaving the page and coming back halfway hands no part of the text to the
    // model and puts none of it in twice.
    view.hide();
    // The model has the whole text while the editor holds only a part. Had hiding handed the
    // editor's text over, the model would have been cut short here.
    EXPECT_EQ(n.hosts(), QString::fromUtf8(text));
    view.show();
    ASSERT_TRUE(waitFor([&] { return !loading->isVisible(); }));
    EXPECT_EQ(editor->toPlainText(), QString::fromUtf8(text));
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(admin.runner->scripts.isEmpty());
    // Filling must leave no undo step, or a single undo would take loaded lines out of the file.
    EXPECT_FALSE(editor->document()->isUndoAvailable());

    // From then on it is an ordinary editor.
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText("10.0.0.1 nas\n");
    EXPECT_TRUE(editor->document()->isUndoAvailable());
    save->click();
    ASSERT_EQ(admin.runner->scripts.size(), 1);
    // The added line is 13 bytes with its newline. The size is taken from the file on disk, so the
    // recorded script really ran and wrote the full text.
    EXPECT_EQ(QFile(hosts).size(), text.size() + 13);
}

// Bringing the window back from the Dock is no visit to the page: the text being
// edited stays. Coming back to the page reads the file again.
TEST(NetworkToolsView, OnlyShowingThePageReadsTheHostsFileAgain)
{
    Fixture fx;
    const QString hosts = Fixture::write(fx.inRoot("/etc/hosts"), "127.0.0.1 localhost\n");
    NetworkPageFixture page;
    auto& [n, speed, view] = page;
    auto* editor = view.findChild<QPlainTextEdit*>("hostsEditor");
    ASSERT_EQ(editor->toPlainText(), "127.0.0.1 localhost\n");
    editor->setPlainText("10.0.0.1 nas\n");
    // The disk now differs from both the loaded and the typed text, so the editor's content tells
    // which of them it was filled from.
    Fixture::write(hosts, "10.0.0.2 printer\n");
    view.showMinimized();
    view.showNormal();
    // Minimising and restoring starts no load, so the typed text cannot be replaced later either.
    EXPECT_FALSE(n.hostsLoading());
    EXPECT_EQ(editor->toPlainText(), "10.0.0.1 nas\n");
    view.hide();
    view.show();
    // show() has started the read by the time it returns. The typed line then gives way to what is
    // on disk.
    EXPECT_TRUE(n.hostsLoading());
    EXPECT_TRUE(waitFor([&] { return editor->toPlainText() == "10.0.0.2 printer\n"; }));
}

TEST(NetworkToolsView, StringTable)
{
    // The lower bound keeps an empty or nearly empty table from passing because there was nothing
    // in it to check.
    EXPECT_GT(checkTranslationTable("security_en"), 30);
}

TEST(NetworkToolsView, SpeedTestButtonAndResult)
{
    Fixture fx;
    // The tool waits for a file the test creates, so the running state can be seen.
    fx.fakeTool("/usr/bin/networkQuality",
                "while [ ! -e \"$QUELDA_SYSTEM_ROOT/go\" ]; do sleep 0.01; done\n"
                "echo '{\"dl_throughput\": 245300000, \"ul_throughput\": 38700000}'");
    NetworkPageFixture page;
    auto& [n, speed, view] = page;
    EXPECT_FALSE(view.findChild<QLabel*>("speedResult")->isVisible());
    button(view, "网速测试")->click();
    QPushButton* running = button(view, "测速中（约 20 秒）…");
    ASSERT_TRUE(running);
    EXPECT_FALSE(running->isEnabled());
    // Creates the file the fake tool polls for. Without it the script would loop on and the run
    // would not end.
    Fixture::write(fx.inRoot("/go"));
    ASSERT_TRUE(waitFor([&] { return !speed.running(); }));
    EXPECT_TRUE(button(view, "网速测试")->isEnabled());
    QLabel* result = view.findChild<QLabel*>("speedResult");
    EXPECT_TRUE(result->isVisible());
    // 245300000 is 245.3 million and shows as 245, while 38700000 shows as 38.7: the larger figure
    // drops its decimal, the smaller keeps it.
    EXPECT_EQ(result->text(), "下载 245 Mbps  上传 38.7 Mbps");
    EXPECT_FALSE(view.findChild<QLabel*>("speedError")->isVisible());

    // A failed test shows its failure in place of the earlier figures.
    fx.fakeTool("/usr/bin/networkQuality", "echo 'no network'");
    // This script succeeds but prints something that is not JSON, so the failure comes from
    // unreadable output, not from an exit status.
    button(view, "网速测试")->click();
    ASSERT_TRUE(waitFor([&] { return !speed.running(); }));
    EXPECT_FALSE(result->isVisible());
    QLabel* error = view.findChild<QLabel*>("speedError");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "测速失败，请检查网络后重试");
}
