#include "SpeedTest.h"
#include "Fixture.h"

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
    } cases[] = {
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
        const auto r = SpeedTest::parse(c.json);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !test.running(); }, 5000));
    ASSERT_TRUE(test.result());
    EXPECT_DOUBLE_EQ(test.result()->download, 1.5e8);
    EXPECT_FALSE(test.error());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "run\n");

    Fixture::write(fx.inHome("fail"));
    test.run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !test.running(); }, 5000));
    EXPECT_EQ(test.error(), "测速失败，请检查网络后重试");
    ASSERT_TRUE(test.result()); // the previous result stays
}

TEST(SpeedTest, MissingToolFails)
{
    Fixture fx;
    SpeedTest test;
    test.run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !test.running(); }, 5000));
    EXPECT_EQ(test.error(), "测速失败，请检查网络后重试");
    EXPECT_FALSE(test.result());
}
