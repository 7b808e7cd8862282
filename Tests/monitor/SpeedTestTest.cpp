#include "SpeedTest.h"
#include "EnvScope.h"
#include "Fixture.h"
#include "NetworkQuality.h"
#include "Tools.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(SpeedTest, ParsesTheToolsJson)
{
    struct Case {
        QByteArray json;
        bool ok;
        double upload;
        std::optional<double> responsiveness;
        bool speedtest = false; // speedtest-cli's answer, turned into the tool's
    } cases[] = {
        {R"({"download": 2e8, "upload": 1e7, "ping": 40})", true, 1e7, 1500, true},
        {R"({"download": 2e8, "upload": 1e7, "ping": 0})", true, 1e7, std::nullopt, true},
        {R"({"download": 2e8, "upload": -1, "ping": "x"})", true, 0, std::nullopt, true},
        {R"({"upload": 1e7, "ping": 40})", false, 0, std::nullopt, true},
        {R"({"download": -3})", false, 0, std::nullopt, true},
        {"Cannot retrieve speedtest configuration", false, 0, std::nullopt, true},
        {R"({"dl_throughput": 2e8, "ul_throughput": 5e7, "responsiveness": 900, "dl_responsiveness": 1})", true, 5e7,
         900},
        {R"({"dl_throughput": 2e8})", true, 0, std::nullopt},
        {R"({"dl_throughput": 2e8, "ul_throughput": "fast", "dl_responsiveness": 450.5})", true, 0, 450.5},
        {R"({"ul_throughput": 5e7, "responsiveness": 900})", false, 0, std::nullopt},
        {R"({"dl_throughput": "2e8"})", false, 0, std::nullopt},
        {R"([1, 2])", false, 0, std::nullopt},
        {"", false, 0, std::nullopt},
        {"not json", false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = SpeedTest::parse(c.speedtest ? NetworkQuality::fromSpeedtest(c.json) : c.json);
        ASSERT_EQ(r.has_value(), c.ok) << c.json.constData();
        if (!r)
            continue;
        EXPECT_DOUBLE_EQ(r->download, 2e8);
        EXPECT_DOUBLE_EQ(r->upload, c.upload);
        EXPECT_EQ(r->responsiveness, c.responsiveness) << c.json.constData();
    }
}

TEST(SpeedTest, Formatters)
{
    const std::pair<double, const char*> rates[] = {{-5, "0 B/s"},
                                                    {NAN, "0 B/s"},
                                                    {1023, "1023 B/s"},
                                                    {1024, "1.0 KB/s"},
                                                    {1048575, "1024.0 KB/s"},
                                                    {1048576, "1.0 MB/s"},
                                                    {5368709120.0, "5120.0 MB/s"}};
    for (const auto& [v, text] : rates)
        EXPECT_EQ(fmtRate(v), text) << v;
    const std::pair<double, const char*> bits[] = {
        {99'940'000, "99.9 Mbps"}, {99'960'000, "100.0 Mbps"}, {100'000'000, "100 Mbps"}, {0, "0.0 Mbps"}};
    for (const auto& [v, text] : bits)
        EXPECT_EQ(fmtBits(v), text) << v;
}

TEST(SpeedTest, RunsOnceAtATimeAndKeepsTheLastResult)
{
    Fixture fx;
    const QString log = fx.inHome("runs.log");
    fx.fakeTool("/usr/bin/networkQuality",
                "echo run >> '" + log.toUtf8()
                    + "'\nsleep 0.3\n"
                      "if [ -f '"
                    + fx.inHome("fail").toUtf8() + "' ]; then echo oops; else echo '{\"dl_throughput\": 1.5e8}'; fi\n");
    SpeedTest test;
    test.run();
    test.run();
    EXPECT_TRUE(test.running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !test.running(); }, patienceMs));
    ASSERT_TRUE(test.result());
    EXPECT_DOUBLE_EQ(test.result()->download, 1.5e8);
    EXPECT_FALSE(test.error());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "run\n");

    Fixture::write(fx.inHome("fail"));
    test.run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !test.running(); }, patienceMs));
    EXPECT_EQ(test.error(), "测速失败，请检查网络后重试");
    ASSERT_TRUE(test.result()); // the previous result stays
}

namespace {

// Debian's package left out of the table for the test (it would reach the network).
struct WithoutPackagedSpeedtest {
    WithoutPackagedSpeedtest() { Tools::set("/usr/bin/speedtest-cli", {}); }
    ~WithoutPackagedSpeedtest() { Tools::set("/usr/bin/speedtest-cli", {Tools::Entry::Kind::Same, {}, {}, {}}); }
};

} // namespace

TEST(SpeedTest, MissingToolSaysWhatToInstall)
{
    Fixture fx;
    const WithoutPackagedSpeedtest packaged;
    // The search path's folders are looked into inside the fixture's root.
    const EnvScope path("PATH", "/usr/local/bin:/usr/bin:/bin");
    SpeedTest test;
    test.run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !test.running(); }, patienceMs));
    EXPECT_EQ(test.error(),
              "没有找到测速工具 speedtest-cli。可以用“sudo apt install speedtest-cli”安装，"
              "或用“pip install --user speedtest-cli”装到 ~/.local/bin，然后再试。");
    EXPECT_FALSE(test.result());
}

// A speedtest-cli installed with pip or by hand is found on the search path, or in
// ~/.local/bin where a desktop session's search path may lack it.
TEST(SpeedTest, MeasuringProgramOnThePathOrInTheUsersBin)
{
    Fixture fx;
    const WithoutPackagedSpeedtest packaged;
    const EnvScope path("PATH", "/opt/tools/bin:/usr/local/bin:/usr/bin");
    const QByteArray answer = "echo '{\"download\": 5e7, \"upload\": 1e7, \"ping\": 30}'";
    const QString mine = fx.inHome(".local/bin/speedtest-cli");
    Fixture::write(mine, "#!/bin/sh\n" + answer + "\n");
    QFile::setPermissions(mine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(Tools::speedtestProgram(), mine);
    SpeedTest test;
    test.run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !test.running(); }, patienceMs));
    ASSERT_TRUE(test.result()) << test.errorText().toStdString();
    EXPECT_DOUBLE_EQ(test.result()->download, 5e7);

    // One on the search path comes first, as the shell would find it.
    const QString local = fx.fakeTool("/usr/local/bin/speedtest-cli", answer);
    EXPECT_EQ(Tools::speedtestProgram(), local);

    // The search path's order holds against the package's copy too: Debian's
    // profile puts ~/.local/bin first.
    fx.fakeTool("/usr/bin/speedtest-cli", answer);
    {
        const EnvScope usersFirst("PATH", (fx.inHome(".local/bin") + ":/usr/bin").toUtf8());
        EXPECT_EQ(Tools::speedtestProgram(), mine);
    }
    const EnvScope withoutUsr("PATH", "/opt/tools/bin");
    EXPECT_EQ(Tools::speedtestProgram(), mine) << "~/.local/bin before the package's place";
}

TEST(SpeedTest, MeasuresWithDebiansSpeedtestCli)
{
    Fixture fx;
    const QString log = fx.inHome("args.log");
    // The shape speedtest-cli --json prints (server and client details shortened).
    fx.fakeTool("/usr/bin/speedtest-cli",
                "echo \"$*\" > '" + log.toUtf8()
                    + "'\n"
                      "echo '{\"download\": 93456789.5, \"upload\": 21034567.25, \"ping\": 20.0, \"server\": "
                      "{\"url\": \"http://speed.example/upload.php\", \"d\": 12.5}, \"timestamp\": "
                      "\"2024-05-01T08:00:00Z\", \"bytes_sent\": 26738688, \"bytes_received\": 117171532, \"share\": "
                      "null, \"client\": {\"isp\": \"Example\"}}'\n");
    SpeedTest test;
    test.run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !test.running(); }, patienceMs));
    ASSERT_TRUE(test.result()) << test.error().value_or("").toStdString();
    EXPECT_DOUBLE_EQ(test.result()->download, 93456789.5);
    EXPECT_DOUBLE_EQ(test.result()->upload, 21034567.25);
    EXPECT_EQ(test.result()->responsiveness, 3000.0) << "round trips a minute at 20 ms";
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "--json --secure\n");
}
