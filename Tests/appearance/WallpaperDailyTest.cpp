/*
 * Checks the Bing side of WallpaperManager against a loopback server: loading the list,
 * downloading a picture, setting it, and the daily step. The fixture points the bingBase
 * preference at the server; a test fills in answers, builds a manager whose clock stands still and
 * waits until the result is in. The desktop is a fake, so outcomes are read from it, the wallpaper
 * folder, the preferences, the message and the server's record of requests.
 */
#include "WallpaperManager.h"

#include "CleanPreferences.h"
#include "FakeDesktopPicture.h"
#include "Fixture.h"
#include "LoopbackHttp.h"
#include "PreferenceDomain.h"

#include <QFile>
#include <QNetworkReply>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The server matches path and query exactly, so both strings must equal what the manager asks for,
// down to the order of the parameters; anything else gets 404. The list asks for n=8, the daily
// step for n=1.
const QString dailyListPath = QStringLiteral("/HPImageArchive.aspx?format=js&idx=0&n=8&mkt=zh-CN");
const QString dailyPath = QStringLiteral("/HPImageArchive.aspx?format=js&idx=0&n=1&mkt=zh-CN");

struct DailyTest : ::testing::Test {
    Fixture fixture;
    CleanPreferences prefs;
    FakeDesktopPicture desktop;
    LoopbackHttp server;

    // bingBase() takes plain http only for a loopback address, which this one is.
    DailyTest() { Defaults::standard().set(QString::fromLatin1(WallpaperKeys::bingBase), server.base()); }

    // The list's answer ends todayBing's wait; the pause between its checks of the
    // list decides only when a list that never answers is given up.
    std::unique_ptr<WallpaperManager> make(int listWaitMs = 60'000)
    {
        WallpaperManager::Environment env;
        env.now = [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0)); };
        env.screenCount = [] { return 1; };
        env.listWaitMs = listWaitMs;
        env.versionDelayMs = 10;
        return std::make_unique<WallpaperManager>(env);
    }
    std::optional<QString> fetch(WallpaperManager& m, const BingImage& image)
    {
        // Shared with the callback, which may still come after a wait that gave up.
        auto result = std::make_shared<std::optional<std::optional<QString>>>();
        m.download(image, [result](std::optional<QString> path) { *result = path; });
        EXPECT_TRUE(waitFor([&] { return result->has_value(); }));
        // The outer optional tells whether the callback came, the inner one whether it brought a
        // path. Both misses return nullopt, but only a callback that never came fails the check
        // above.
        return result->value_or(std::nullopt);
    }
    // Waits until every request the manager made has its answer and what followed
    // from the answers has run.
    static bool answered(WallpaperManager& m)
    {
        // With no reply objects all_of holds at once, so a caller that expects a request must
        // first see it reach the server.
        const bool done = waitFor([&] {
            const auto replies = m.findChildren<QNetworkReply*>();
            return std::all_of(replies.cbegin(), replies.cend(), [](QNetworkReply* r) { return r->isFinished(); });
        });
        settle();
        return done;
    }
};

} // namespace

TEST(BingBase, OnlyHttpsOrLoopback)
{
    Fixture fixture;
    CleanPreferences prefs;
    EXPECT_EQ(WallpaperManager::bingBase().toString(), QStringLiteral("https://www.bing.com"));
    // An empty result means refused. Plain http passes only for loopback; another scheme, a path
    // beyond /, a user name or text that is no address is refused, and a lone trailing slash is
    // cut.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("https://cn.bing.com/"), QStringLiteral("https://cn.bing.com")},
        {QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("http://127.0.0.1:8080")},
        {QStringLiteral("http://[::1]:81"), QStringLiteral("http://[::1]:81")},
        {QStringLiteral("http://www.bing.com"), QString()},
        {QStringLiteral("ftp://www.bing.com"), QString()},
        {QStringLiteral("https://www.bing.com/sub"), QString()},
        {QStringLiteral("https://user@www.bing.com"), QString()},
        {QStringLiteral("not a url"), QString()},
    };
    for (const auto& [stored, base] : cases) {
        Defaults::standard().set(QString::fromLatin1(WallpaperKeys::bingBase), stored);
        EXPECT_EQ(WallpaperManager::bingBase().toString(), base) << stored.toStdString();
    }
}

TEST_F(DailyTest, ListLoadsOnceAndFailuresKeepTheOldList)
{
    server.answer(dailyListPath, 200, R"({"images":[{"urlbase":"/th?id=A","title":"Fjord"},{"urlbase":"/th?id=B"}]})");
    auto m = make();
    m->loadBing();
    // The second call comes while the first is still loading and must not ask again, hence the
    // single request below.
    m->loadBing();
    EXPECT_TRUE(m->loadingBing());
    ASSERT_TRUE(waitFor([&] { return !m->loadingBing(); }));
    ASSERT_EQ(m->bing().size(), 2);
    EXPECT_EQ(m->bing().at(0).title, QStringLiteral("Fjord"));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(m->message());

    // Status 200 with a body that is no archive counts as a failure: the two old entries stay and
    // a message appears.
    server.answer(dailyListPath, 200, "<html>busy</html>");
    m->loadBing();
    ASSERT_TRUE(waitFor([&] { return !m->loadingBing(); }));
    EXPECT_EQ(m->bing().size(), 2);
    EXPECT_EQ(m->message(), (WallpaperManager::Message{false, QStringLiteral("获取必应壁纸失败，请检查网络")}));

    // An empty images array is a valid answer, so it does replace the old list.
    server.answer(dailyListPath, 200, R"({"images":[]})");
    m->loadBing();
    ASSERT_TRUE(waitFor([&] { return !m->loadingBing(); }));
    EXPECT_TRUE(m->bing().isEmpty());
}

TEST_F(DailyTest, DownloadKeepsOnlyPictures)
{
    server.answer(QStringLiteral("/th?id=Good_UHD.jpg"), 200, tinyJpeg());
    // The page comes with status 200, so only its content can tell that it is no picture. Missing
    // has no answer in the table and gets 404.
    server.answer(QStringLiteral("/th?id=Page_UHD.jpg"), 200, "<html>sorry</html>");
    auto m = make();
    EXPECT_EQ(fetch(*m, imageOf(QStringLiteral("/th?id=Good"))), WallpaperManager::dir() + QStringLiteral("/Good.jpg"));
    EXPECT_FALSE(fetch(*m, imageOf(QStringLiteral("/th?id=Page"))));
    EXPECT_FALSE(fetch(*m, imageOf(QStringLiteral("/th?id=Missing"))));
    EXPECT_FALSE(QFile::exists(WallpaperManager::dir() + QStringLiteral("/Page.jpg")));
    EXPECT_FALSE(QFile::exists(WallpaperManager::dir() + QStringLiteral("/Missing.jpg")));

    // Offline, a picture already in the folder is still there.
    server.close();
    const int asked = int(server.requests().size());
    // The server no longer listens, so this path can only come from the file kept by the first
    // fetch.
    EXPECT_EQ(fetch(*m, imageOf(QStringLiteral("/th?id=Good"))), WallpaperManager::dir() + QStringLiteral("/Good.jpg"));
    EXPECT_EQ(server.requests().size(), asked);
}

TEST_F(DailyTest, SetBingDownloadsAndSetsOrSaysWhy)
{
    server.answer(QStringLiteral("/th?id=Good_UHD.jpg"), 200, tinyJpeg());
    auto m = make();
    m->setBing(imageOf(QStringLiteral("/th?id=Good")));
    EXPECT_TRUE(m->busy());
    ASSERT_TRUE(waitFor([&] { return m->message().has_value(); }));
    EXPECT_FALSE(m->busy());
    EXPECT_EQ(m->message()->text, QStringLiteral("壁纸已更换"));
    EXPECT_EQ(desktop.picture(), WallpaperManager::dir() + QStringLiteral("/Good.jpg"));

    // Nothing is registered for Bad, so its download ends in 404. The wait is on busy() because
    // the success message may still be set.
    m->setBing(imageOf(QStringLiteral("/th?id=Bad")));
    ASSERT_TRUE(waitFor([&] { return !m->busy(); }));
    EXPECT_EQ(m->message(), (WallpaperManager::Message{false, QStringLiteral("下载壁纸失败，请检查网络")}));
}

TEST_F(DailyTest, TodayBingFetchesTheListOrGivesUp)
{
    server.answer(dailyListPath, 200, R"({"images":[{"urlbase":"/th?id=Today"},{"urlbase":"/th?id=Yesterday"}]})");
    server.answer(QStringLiteral("/th?id=Today_UHD.jpg"), 200, tinyJpeg());
    auto m = make();
    std::optional<std::optional<QString>> got;
    m->todayBing([&](std::optional<QString> path) { got = path; });
    ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
    EXPECT_EQ(*got, WallpaperManager::dir() + QStringLiteral("/Today.jpg"));

    // A list that never answers is given up after the last check.
    server.hold();
    auto silent = make(1);
    // Without the reset the earlier result would end the next wait at once.
    got.reset();
    silent->todayBing([&](std::optional<QString> path) { got = path; });
    ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
    EXPECT_FALSE(*got);
    // Only the wait was given up; the held request is still open, so the list still counts as
    // loading.
    EXPECT_TRUE(silent->loadingBing());

    // A list that cannot be fetched ends the wait at once, however long the pause.
    server.close();
    auto offline = make();
    got.reset();
    offline->todayBing([&](std::optional<QString> path) { got = path; });
    ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
    EXPECT_FALSE(*got);
    EXPECT_EQ(offline->message()->text, QStringLiteral("获取必应壁纸失败，请检查网络"));
}

TEST_F(DailyTest, DailyStepSetsTheDesktopOnceADay)
{
    server.answer(dailyPath, 200, R"({"images":[{"urlbase":"/th?id=Today","copyright":"c"}]})");
    server.answer(QStringLiteral("/th?id=Today_UHD.jpg"), 200, tinyJpeg());
    Defaults::standard().set(QString::fromLatin1(WallpaperKeys::bingDaily), true);
    Defaults::standard().set(QString::fromLatin1(WallpaperKeys::target), 1);
    auto m = make();
    m->sync();
    // bingLast marks the day as done. The desktop is checked right after without another wait, so
    // it must be set by the time the date is seen.
    ASSERT_TRUE(
        waitFor([] { return Defaults::standard().string(QString::fromLatin1(WallpaperKeys::bingLast)).has_value(); }));
    EXPECT_EQ(Defaults::standard().string(QString::fromLatin1(WallpaperKeys::bingLast)), QStringLiteral("20261216"));
    EXPECT_EQ(desktop.picture(), WallpaperManager::dir() + QStringLiteral("/Today.jpg"));
    EXPECT_FALSE(QFile::exists(WallpaperManager::backupFile()));

    // Already done today: no request at all.
    const int asked = int(server.requests().size());
    // The clock still says 16 December, the day stored in bingLast.
    m->sync();
    EXPECT_TRUE(answered(*m));
    EXPECT_EQ(server.requests().size(), asked);
}

TEST_F(DailyTest, DailyStepFailuresAreSilentAndRetried)
{
    // This urlbase would change the host, so the entry is dropped and no picture is asked for.
    server.answer(dailyPath, 200, R"({"images":[{"urlbase":"@evil.example/x"}]})");
    Defaults::standard().set(QString::fromLatin1(WallpaperKeys::bingDaily), true);
    auto m = make();
    m->sync();
    // The request has to be seen first: answered() would hold at once if none had been made yet.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    ASSERT_TRUE(answered(*m));
    EXPECT_FALSE(m->message());
    // With no date stored, the day does not count as done and a later sync() can try again.
    EXPECT_FALSE(Defaults::standard().string(QString::fromLatin1(WallpaperKeys::bingLast)));
    EXPECT_TRUE(desktop.writes().isEmpty());
}
