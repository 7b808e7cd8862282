#include "WallpaperManager.h"

#include "CleanPreferences.h"
#include "FakeDesktop.h"
#include "FakeDesktopPicture.h"
#include "Fixture.h"
#include "LoopbackHttp.h"
#include "PreferenceDomain.h"

#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Message = WallpaperManager::Message;

struct ManagerTest : ::testing::Test {
    Fixture fixture;
    CleanPreferences prefs;
    FakeDesktopPicture desktop;
    // The daily step the timer runs asks this server, not the internet.
    LoopbackHttp server;
    int screens = 1;
    int pick = 0;

    ManagerTest() { Defaults::standard().set(QString::fromLatin1(WallpaperKeys::bingBase), server.base()); }

    std::unique_ptr<WallpaperManager> make()
    {
        WallpaperManager::Environment env;
        env.now = [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0)); };
        env.random = [this](int bound) { return std::min(pick, bound - 1); };
        env.screenCount = [this] { return screens; };
        env.versionDelayMs = 10;
        auto m = std::make_unique<WallpaperManager>(env);
        settle(); // the first reading of the desktop's picture
        return m;
    }
    static void setting(const char* key, const QVariant& value)
    {
        Defaults::standard().set(QString::fromLatin1(key), value);
    }
};

} // namespace

TEST_F(ManagerTest, TargetsFromTheStoredValue)
{
    const QList<QPair<QVariant, WallpaperTarget>> cases = {
        {QVariant(), WallpaperTarget::desktop}, {0, WallpaperTarget::desktop},
        {1, WallpaperTarget::screensaver},      {2, WallpaperTarget::both},
        {3, WallpaperTarget::desktop},          {7, WallpaperTarget::desktop},
        {-1, WallpaperTarget::desktop},
    };
    for (const auto& [stored, target] : cases) {
        if (stored.isValid())
            setting(WallpaperKeys::target, stored);
        else
            Defaults::standard().remove(QString::fromLatin1(WallpaperKeys::target));
        EXPECT_EQ(WallpaperTargets::stored(), target) << stored.toString().toStdString();
    }
}

// A target saved in a session with a screen-saver picture (KDE) falls back to the
// desktop alone where there is none; the stored choice stays for that session.
TEST_F(ManagerTest, ATargetThisDesktopLacksFallsBackToTheDesktop)
{
    setting(WallpaperKeys::target, 2);
    {
        FakeDesktop plasma(fixture, QStringLiteral("KDE"));
        EXPECT_EQ(WallpaperTargets::current(), WallpaperTarget::both);
    }
    for (const char* session : {"GNOME", "XFCE"}) {
        FakeDesktop other(fixture, QString::fromLatin1(session), FakeDesktop::gnome());
        EXPECT_EQ(WallpaperTargets::current(), WallpaperTarget::desktop) << session;
        EXPECT_EQ(WallpaperTargets::stored(), WallpaperTarget::both);
        auto m = make();
        m->set(fixture.inHome(QStringLiteral("a.jpg")), WallpaperTargets::current());
        ASSERT_TRUE(waitFor([&] { return m->message().has_value(); }));
        EXPECT_EQ(m->message(), (Message{true, QStringLiteral("壁纸已更换")})) << "no screen-saver failure";
    }
}

TEST_F(ManagerTest, ApplyPublishesItsMessageAndStepsTheVersionTwice)
{
    for (int attached : {0, 1}) {
        screens = attached;
        auto m = make();
        const int before = m->currentVersion();
        m->apply(fixture.inHome(QStringLiteral("a.jpg")));
        ASSERT_TRUE(waitFor([&] { return m->currentVersion() == before + 2; }));
        EXPECT_EQ(m->message(), (Message{true, QStringLiteral("壁纸已更换")}));
    }
    // With no screen nothing was written; with one the picture is the desktop's.
    EXPECT_EQ(desktop.writes(), QStringList{fixture.inHome(QStringLiteral("a.jpg"))});

    desktop.refuse(QStringLiteral("no"));
    auto m = make();
    const int before = m->currentVersion();
    m->apply(fixture.inHome(QStringLiteral("b.jpg")));
    ASSERT_TRUE(waitFor([&] { return m->message() && m->currentVersion() == before + 2; }));
    EXPECT_EQ(m->message(), (Message{false, QStringLiteral("设置失败：no")}));
}

TEST_F(ManagerTest, BothKeepsTheFailureOfEitherStep)
{
    // No lock-screen picture on this desktop: the screen-saver step fails after the
    // desktop took the picture.
    auto m = make();
    m->set(fixture.inHome(QStringLiteral("a.jpg")), WallpaperTarget::both);
    ASSERT_TRUE(waitFor([&] { return m->message() && !m->message()->ok; }));
    EXPECT_EQ(m->message()->text, QStringLiteral("设置屏保失败：没有识别出正在运行的桌面，无法设置屏保图片"));
    EXPECT_EQ(desktop.picture(), fixture.inHome(QStringLiteral("a.jpg")));

    // A lock screen with a picture of its own, but the desktop refuses: its failure stays.
    FakeDesktop plasma(fixture, QStringLiteral("KDE"));
    desktop.refuse(QStringLiteral("refused"));
    m->set(fixture.inHome(QStringLiteral("b.jpg")), WallpaperTarget::both);
    ASSERT_TRUE(waitFor([&] { return m->message() && m->message()->text.contains(QStringLiteral("refused")); }));
    settle();
    EXPECT_EQ(m->message(), (Message{false, QStringLiteral("设置失败：refused")}));

    desktop.refuse(std::nullopt);
    m->set(fixture.inHome(QStringLiteral("c.jpg")), WallpaperTarget::both);
    ASSERT_TRUE(waitFor([&] { return m->message()->ok; }));
    EXPECT_EQ(m->message()->text, QStringLiteral("桌面和屏保都已更换"));

    m->set(fixture.inHome(QStringLiteral("d.jpg")), WallpaperTarget::screensaver);
    EXPECT_EQ(m->message(), (Message{true, QStringLiteral("屏保已更换")}));
    EXPECT_EQ(desktop.picture(), fixture.inHome(QStringLiteral("c.jpg")));
}

TEST_F(ManagerTest, TimerIntervalFromTheSettings)
{
    const QString folder = Fixture::mkdir(fixture.inHome(QStringLiteral("Rotate")));
    auto m = make();
    m->sync();
    EXPECT_EQ(m->intervalSeconds(), 0);
    setting(WallpaperKeys::rotate, true);
    m->sync();
    EXPECT_EQ(m->intervalSeconds(), 0) << "rotation without a folder is off";
    setting(WallpaperKeys::bingDaily, true);
    m->sync();
    EXPECT_EQ(m->intervalSeconds(), 3 * 3600);

    setting(WallpaperKeys::folder, folder);
    const QList<QPair<QVariant, int>> cases = {
        {QVariant(), 60 * 60}, {0, 5 * 60}, {4, 5 * 60}, {30, 30 * 60}, {qint64(1) << 40, 7 * 24 * 3600}, {-9, 5 * 60},
    };
    for (const auto& [minutes, seconds] : cases) {
        if (minutes.isValid())
            setting(WallpaperKeys::rotateMinutes, minutes);
        else
            Defaults::standard().remove(QString::fromLatin1(WallpaperKeys::rotateMinutes));
        m->sync();
        EXPECT_EQ(m->intervalSeconds(), seconds) << minutes.toString().toStdString();
    }
}

TEST_F(ManagerTest, RotationPicksAnotherImageOfTheFolder)
{
    const QString folder = fixture.inHome(QStringLiteral("Rotate"));
    for (const char* name : {"a.jpg", "B.JPG", ".hidden.jpg", "notes.txt"})
        Fixture::write(folder + u'/' + QString::fromLatin1(name), "x");
    Fixture::mkdir(folder + QStringLiteral("/sub.jpg"));
    setting(WallpaperKeys::rotate, true);
    setting(WallpaperKeys::folder, folder);

    desktop.setPicture(folder + QStringLiteral("/B.JPG"));
    auto m = make();
    m->sync();
    ASSERT_TRUE(waitFor([&] { return desktop.writes().size() == 1; }));
    EXPECT_EQ(desktop.writes().last(), folder + QStringLiteral("/a.jpg"));

    // Only the current picture: it is applied again.
    QFile::remove(folder + QStringLiteral("/B.JPG"));
    m->sync();
    ASSERT_TRUE(waitFor([&] { return desktop.writes().size() == 2; }));
    EXPECT_EQ(desktop.writes().last(), folder + QStringLiteral("/a.jpg"));

    // A missing folder changes nothing.
    setting(WallpaperKeys::folder, fixture.inHome(QStringLiteral("Gone")));
    m->sync();
    settle();
    EXPECT_EQ(desktop.writes().size(), 2);
}

TEST_F(ManagerTest, Drops)
{
    auto m = make();
    QMimeData none;
    EXPECT_FALSE(m->setDropped(&none));

    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(fixture.inHome(QStringLiteral("notes.txt"))),
                  QUrl::fromLocalFile(fixture.inHome(QStringLiteral("a.jpg")))});
    EXPECT_TRUE(m->setDropped(&text));
    settle();
    EXPECT_TRUE(desktop.writes().isEmpty());

    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(fixture.inHome(QStringLiteral("a.PNG"))),
                 QUrl::fromLocalFile(fixture.inHome(QStringLiteral("b.jpg")))});
    EXPECT_TRUE(m->setDropped(&two));
    ASSERT_TRUE(waitFor([&] { return desktop.writes().size() == 1; }));
    EXPECT_EQ(desktop.writes().first(), fixture.inHome(QStringLiteral("a.PNG")));

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QMimeData data;
    data.setImageData(image);
    EXPECT_TRUE(m->setDropped(&data));
    ASSERT_TRUE(waitFor([&] { return desktop.writes().size() == 2; }));
    const QString copy = desktop.writes().last();
    EXPECT_EQ(QFileInfo(copy).absolutePath(), WallpaperManager::dir());
    EXPECT_TRUE(QFileInfo(copy).fileName().contains(QRegularExpression(QStringLiteral("^Dropped-[0-9a-f]{8}\\.png$"))));
    EXPECT_FALSE(QImage(copy).isNull());
}
