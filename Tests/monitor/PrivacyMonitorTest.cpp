#include "Fixture.h"
#include "PreferenceDomain.h"
#include "PrivacyMonitor.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class Apps : public RunningAppList {
public:
    QList<RunningApp> list() override
    {
        return {{41, "Recorder", {}, RunningApp::Policy::Regular}, {42, "Call", {}, RunningApp::Policy::Regular},
                {43, {}, {}, RunningApp::Policy::Prohibited}};
    }
};

void capture(const Fixture& fx, int sub, const char* state, int owner)
{
    Fixture::write(fx.inRoot(QStringLiteral("/proc/asound/card0/pcm0c/sub%1/status").arg(sub)),
                   QByteArray("state: ") + state + "\nowner_pid   : " + QByteArray::number(owner) + "\ntrigger_time: 1\n");
}

} // namespace

TEST(PrivacyMonitor, CameraIsAVideoDeviceHeldByThisUser)
{
    Fixture fx;
    Fixture::mkdir(fx.inRoot("/proc/50/fd"));
    Fixture::symlink("/dev/null", fx.inRoot("/proc/50/fd/0"));
    EXPECT_FALSE(PrivacyMonitor::cameraInUse());
    Fixture::mkdir(fx.inRoot("/proc/60/fd"));
    Fixture::symlink("/dev/video0", fx.inRoot("/proc/60/fd/7"));
    ASSERT_EQ(::chown(fx.inRoot("/proc/60").toLocal8Bit().constData(), 65534, 65534), 0);
    EXPECT_FALSE(PrivacyMonitor::cameraInUse()); // another user's process
    Fixture::symlink("/dev/video2", fx.inRoot("/proc/50/fd/9"));
    EXPECT_TRUE(PrivacyMonitor::cameraInUse());
}

TEST(PrivacyMonitor, NotifiesOnSwitchOnWhenAsked)
{
    Fixture fx;
    auto apps = std::make_shared<Apps>();
    PrivacyMonitor m(apps);
    QList<std::pair<QString, QString>> posted;
    m.setPoster([&](const QString& t, const QString& b) { posted.append({t, b}); });
    // One check, read here rather than on the pool so each step is seen at once.
    const auto poll = [&] { m.publish(PrivacyMonitor::read(*apps)); };

    capture(fx, 0, "RUNNING", 41);
    capture(fx, 1, "RUNNING", 43);
    capture(fx, 2, "RUNNING", 42);
    capture(fx, 3, "SETUP", 44);
    poll(); // watchMic off: published, not posted
    EXPECT_TRUE(m.micOn());
    EXPECT_EQ(m.micApps(), (QStringList{"Recorder", "Call"}));
    EXPECT_TRUE(posted.isEmpty());
    Defaults::standard().set("watchMic", true);
    poll(); // still on: not reported until seen off
    EXPECT_TRUE(posted.isEmpty());

    QFile::remove(fx.inRoot("/proc/asound/card0/pcm0c/sub0/status"));
    QFile::remove(fx.inRoot("/proc/asound/card0/pcm0c/sub1/status"));
    QFile::remove(fx.inRoot("/proc/asound/card0/pcm0c/sub2/status"));
    poll();
    EXPECT_FALSE(m.micOn());
    capture(fx, 0, "RUNNING", 41);
    capture(fx, 2, "RUNNING", 42);
    poll();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].first, "麦克风已开启");
    EXPECT_EQ(posted[0].second, "正在使用：Recorder、Call");

    capture(fx, 0, "XRUN", 41);
    capture(fx, 2, "PAUSED", 42);
    poll();
    capture(fx, 0, "RUNNING", 43); // a daemon without a name
    poll();
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[1].second, "有应用正在使用麦克风。");
}

TEST(PrivacyMonitor, PollReadsOnThePoolAndPublishesOnTheMainThread)
{
    Fixture fx;
    PrivacyMonitor m(std::make_shared<Apps>());
    m.setPoster([](const QString&, const QString&) {});
    capture(fx, 0, "RUNNING", 41);
    QSignalSpy changed(&m, &PrivacyMonitor::changed);
    m.poll();
    EXPECT_FALSE(m.micOn()); // nothing is published before the event loop runs
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_TRUE(m.micOn());
    EXPECT_EQ(m.micApps(), QStringList{"Recorder"});
}
